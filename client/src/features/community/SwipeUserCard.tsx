import { animated, useSpring } from "@react-spring/web";
import { useDrag } from "@use-gesture/react";
import { useRef } from "react";

import { ageOf, type CommunityProfile } from "../../records/communityProfile";

import {
  type CardPose,
  flyOutPose,
  heldPose,
  kCardSpring,
  kCentred,
  swipeDecision,
} from "./swipeDecision";

const kFallbackPicture = "/placeholder.png";

interface Props {
  profile: CommunityProfile;
  /** Called with true for a like, false for a pass once the card has flown out; a rejection
   * brings the card back. */
  onSwipe: (liked: boolean) => Promise<void> | void;
  onInfo: (profile: CommunityProfile) => void;
}

/** The labels of the card's facts in the system's language. */
function factLabels(): { age: string; location: string } {
  return navigator.language.toLowerCase().startsWith("de")
    ? { age: "Alter", location: "Standort" }
    : { age: "Age", location: "Location" };
}

/** The genre line: missing or empty lists say so; a list of one empty text is an empty line. */
function genreLine(genres: string[] | null): string {
  return genres === null || genres.length === 0 ? "No genres" : genres.join(", ");
}

/** One candidate: drag right to like, left to pass; anything shorter springs back. */
export function SwipeUserCard({ profile, onSwipe, onInfo }: Props) {
  const [pose, api] = useSpring<CardPose>(() => ({ ...kCentred, config: kCardSpring }));
  const decided = useRef(false);
  const labels = factLabels();
  const age = ageOf(profile.birthdate);

  function settle(liked: boolean) {
    // Reported once the card rests; a failed report brings the card back to the middle.
    void Promise.all(api.start({ ...flyOutPose(liked) })).then(async () => {
      try {
        await onSwipe(liked);
      } catch {
        decided.current = false;
        void api.start({ ...kCentred });
      }
    });
  }

  const bind = useDrag(
    ({ active, movement: [movementX], cancel }) => {
      if (decided.current) return;
      const liked = swipeDecision(movementX);
      if (liked !== null) {
        decided.current = true;
        cancel();
        settle(liked);
        return;
      }
      // Held, the card follows the pointer at once and only its growth is sprung.
      void api.start(
        active ? { ...heldPose(movementX), immediate: (key) => key !== "scale" } : { ...kCentred },
      );
    },
    { filterTaps: true, pointer: { keys: false } },
  );

  return (
    <animated.div
      {...bind()}
      className="swipe-card"
      data-testid="swipe-card"
      style={{
        x: pose.x,
        rotate: pose.rotate,
        scale: pose.scale,
        touchAction: "pan-y",
      }}
    >
      <img
        className="swipe-card-picture"
        src={profile.profileImageURL || kFallbackPicture}
        alt={profile.name || "Unnamed"}
        height={240}
        draggable={false}
      />
      <div className="swipe-card-body">
        <h2>{profile.name || "Unnamed"}</h2>
        <p className="swipe-card-genres" data-testid="swipe-card-genres">
          {genreLine(profile.genres)}
        </p>
        <p>{`${labels.age}: ${age === null ? "–" : String(age)}`}</p>
        <p>{`${labels.location}: ${profile.location || "–"}`}</p>
      </div>
      <button
        type="button"
        className="swipe-card-info"
        aria-label="Info"
        onClick={() => onInfo(profile)}
      >
        i
      </button>
    </animated.div>
  );
}
