import { useEffect, useState } from "react";

import type { PartyParticipant } from "../../../records/partyParticipant";
import type { UserRecord } from "../../../records/user";
import { listenToUser } from "../../../services/users";

interface StageCardProps {
  participant: PartyParticipant;
  /** The relay's latest report has this person speaking. */
  speaking: boolean;
  /** What a click does; the card is no control without it. */
  onClick?: () => void;
}

function useStageUser(uid: string): UserRecord | null {
  const [user, setUser] = useState<UserRecord | null>(null);
  useEffect(
    () => listenToUser(uid, setUser, (error) => console.error("❌ Stage card user error:", error)),
    [uid],
  );
  return user;
}

/** One person on the stage: picture, raised hand and name, live from their user record. */
export function StageCard({ participant, speaking, onClick }: StageCardProps) {
  const user = useStageUser(participant.id);
  const picture = user?.photoURL || user?.profileImageURL || "";
  const name = user?.displayName || user?.username || "User";
  const classes = [
    "stage-card-picture",
    participant.canSpeak ? "stage-card-can-speak" : "",
    speaking ? "stage-card-speaking" : "",
  ];
  const content = (
    <>
      <span className={classes.filter(Boolean).join(" ")} data-testid="stage-card-picture">
        {picture && <img src={picture} alt="" />}
        {participant.handRaised && <span className="stage-card-hand">✋</span>}
      </span>
      <span className="stage-card-name" title={name}>
        {name}
      </span>
    </>
  );
  return onClick ? (
    <button type="button" className="stage-card" data-testid="stage-card" onClick={onClick}>
      {content}
    </button>
  ) : (
    <div className="stage-card" data-testid="stage-card">
      {content}
    </div>
  );
}
