/** How far a card must travel, strictly beyond, before the drag decides. */
export const kDecisionDistancePx = 150;
/** Where a decided card flies to, and how far it turns on the way. */
export const kFlyOutPx = 1000;
export const kFlyOutDegrees = 45;
/** Pixels of horizontal movement per degree of turn while the card is held. */
export const kPxPerDegree = 10;
export const kHeldScale = 1.05;
export const kCardSpring = { tension: 300, friction: 30 } as const;

/** True for a like, false for a pass, null while the movement decides nothing. */
export function swipeDecision(movementX: number): boolean | null {
  if (movementX > kDecisionDistancePx) return true;
  if (movementX < -kDecisionDistancePx) return false;
  return null;
}

/** Where the card rests for a state of the drag. */
export interface CardPose {
  x: number;
  rotate: number;
  scale: number;
}

export const kCentred: CardPose = { x: 0, rotate: 0, scale: 1 };

/** The card's pose while held at a movement. */
export function heldPose(movementX: number): CardPose {
  return { x: movementX, rotate: movementX / kPxPerDegree, scale: kHeldScale };
}

/** The pose a decided card flies to. */
export function flyOutPose(liked: boolean): CardPose {
  const side = liked ? 1 : -1;
  return { x: side * kFlyOutPx, rotate: side * kFlyOutDegrees, scale: 1 };
}
