import type { KeyboardEvent } from "react";
import { useNavigate } from "react-router-dom";

import { useInnerCircleFeatures } from "../../innerCircle/hooks/useInnerCircleFeatures";
import { getSupportLevel } from "../../services/payments";
import { runPremiumAction, type SupportActionInput } from "../payments/supportActions";

const kTitles = {
  premium: "You're Inside the Inner Circle.",
  fan: "You're Close.",
  none: "Inner Circle Access",
} as const;

const kFeatures = ["Early Releases", "Premium Drops", "Studio Diaries", "Exclusive Songs"];
const kUnknown = kFeatures.map((feature) => ({ feature, held: false }));

interface InnerCircleCardProps {
  ownerId: string;
  /** Premium supporters of the owner. */
  members: number;
  action: SupportActionInput;
}

/**
 * Advertises the owner's Inner Circle: a premium viewer enters it, anyone else is offered the
 * premium tier. Its features show what the service's summary says the hub holds, and stay
 * locked while the page cannot tell.
 */
export function InnerCircleCard({ ownerId, members, action }: InnerCircleCardProps) {
  const navigate = useNavigate();
  const level = getSupportLevel(action.support.isFan, action.support.isPremiumFan);
  const premium = level === "premium";
  const features = useInnerCircleFeatures(ownerId) ?? kUnknown;

  const activate = () => {
    if (premium) navigate(`/inner-circle/${ownerId}`);
    else void runPremiumAction(action);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    // Keys pressed on the corner button belong to that button.
    if (event.target !== event.currentTarget) return;
    if (event.key !== "Enter" && event.key !== " ") return;
    event.preventDefault();
    activate();
  };

  return (
    <div
      className={`inner-circle-card inner-circle-${level}`}
      role="button"
      tabIndex={0}
      aria-label={kTitles[level]}
      onClick={activate}
      onKeyDown={onKeyDown}
    >
      <div className="inner-circle-head">
        <h2>{kTitles[level]}</h2>
        {premium ? (
          <span className="inner-circle-corner">Enter Private Hub →</span>
        ) : (
          <button
            type="button"
            className="inner-circle-corner"
            onClick={(event) => {
              event.stopPropagation();
              void runPremiumAction(action);
            }}
          >
            Unlock Full Access →
          </button>
        )}
      </div>
      <p className="inner-circle-members">
        {`${members} members already inside`}
        {premium && " • Tap to enter"}
      </p>
      <ul className="inner-circle-features">
        {features.map(({ feature, held }) => (
          <li
            key={feature}
            className={held ? "inner-circle-feature-held" : "inner-circle-feature-locked"}
          >
            {held ? "✓" : "🔒"} {feature}
          </li>
        ))}
      </ul>
    </div>
  );
}
