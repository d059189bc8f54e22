import { PlayerManager } from "./player/PlayerManager";

/** Sits after the route switch on every route, so the player views outlive each navigation. */
export function PlayerSlot() {
  return <PlayerManager />;
}
