import { isHostSide, type Party } from "../../../records/party";
import type { PartyParticipant } from "../../../records/partyParticipant";
import { mute } from "../../../services/partyParticipants";
import { voiceService } from "../../../voice/appVoice";

import { StageCard } from "./StageCard";
import { stageSections } from "./stageModel";
import { useSpeakingUids } from "./useSpeakingUids";
import "./Stage.css";

export interface PartyStageProps {
  party: Party;
  participants: readonly PartyParticipant[];
  uid: string | null;
}

/**
 * Who is in the party and who may speak, in sections. On the host side a click on a fan
 * speaking on stage mutes them; a ring lights up while the relay hears someone speak.
 */
export function PartyStage({ party, participants, uid }: PartyStageProps) {
  const hostSide = isHostSide(party, uid);
  const speaking = useSpeakingUids(voiceService);
  const muteFan = (fanUid: string) => {
    mute(party.id, fanUid).catch((error: unknown) => console.error("❌ Mute error:", error));
  };
  return (
    <div className="party-stage">
      {stageSections(participants, hostSide).map((section) => (
        <section key={section.title} className="party-stage-section">
          <h3>{section.title}</h3>
          <div className="party-stage-cards">
            {section.people.map((person) => (
              <StageCard
                key={person.id}
                participant={person}
                speaking={speaking.has(person.id)}
                onClick={
                  hostSide && section.title === "Speaking on Stage"
                    ? () => muteFan(person.id)
                    : undefined
                }
              />
            ))}
          </div>
        </section>
      ))}
    </div>
  );
}
