import { useEffect, useRef } from "react";

import type { Party } from "../../../records/party";
import type { PartyParticipant } from "../../../records/partyParticipant";
import { voiceService } from "../../../voice/appVoice";
import {
  decideVoiceStep,
  kNotJoined,
  type ViewVoice,
  type VoiceStep,
} from "../../../voice/voiceSync";

function run(step: VoiceStep): Promise<void> {
  switch (step.kind) {
    case "join":
      return voiceService.join(step.channelId, step.token, step.maySpeak);
    case "applyRole":
      return voiceService.applyRole(step.maySpeak);
    case "leave":
      return voiceService.leave();
    case "none":
      return Promise.resolve();
  }
}

/**
 * Keeps the live view's voice in line with the records: joins the party's channel while its
 * voice is open, speaks while the own record may, leaves when voice closes or the party ends,
 * and leaves when the view closes.
 */
export function usePartyVoice(
  party: Party | null,
  participants: readonly PartyParticipant[],
  uid: string | null,
): void {
  const view = useRef<ViewVoice>(kNotJoined);

  useEffect(() => {
    const decision = decideVoiceStep(party, participants, uid, view.current);
    view.current = decision.view;
    run(decision.step).catch((error: unknown) => console.error("❌ Voice error:", error));
  }, [party, participants, uid]);

  useEffect(
    () => () => {
      if (!view.current.joined) return;
      view.current = kNotJoined;
      voiceService.leave().catch((error: unknown) => console.error("❌ Voice error:", error));
    },
    [],
  );
}
