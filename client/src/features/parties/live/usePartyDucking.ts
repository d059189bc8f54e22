import { useEffect } from "react";

import { partyAudio } from "../../../player/partyAudio";
import { voiceService } from "../../../voice/appVoice";
import { speakingUids } from "../stage/useSpeakingUids";

import { PartyDucking } from "./partyDucking";

/**
 * Dips the party's music while the voice relay reports someone speaking on the stage, at the
 * level that lights the stage's speaking ring, and brings it back after.
 */
export function usePartyDucking(): void {
  useEffect(() => {
    const ducking = new PartyDucking((volume) => partyAudio.setVolume(volume));
    const stopListening = voiceService.onVolumes((speakers) =>
      ducking.report(speakingUids(speakers).size > 0),
    );
    return () => {
      stopListening();
      ducking.dispose();
    };
  }, []);
}
