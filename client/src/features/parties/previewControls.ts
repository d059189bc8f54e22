import { isHostSide, isPaidParty, isPartyHost, type Party } from "../../records/party";

/** What the preview's main control does. */
export type MainAction = "start" | "wait" | "join" | "over";

export interface PreviewControls {
  main: { label: string; action: MainAction };
  buyTicket: boolean;
  reminder: boolean;
  cancel: boolean;
}

function mainControlOf(party: Party, isHost: boolean): PreviewControls["main"] {
  if (party.status === "scheduled") {
    return isHost
      ? { label: "Start Party", action: "start" }
      : { label: "Waiting for Start", action: "wait" };
  }
  if (party.status === "live") return { label: "Go to Party", action: "join" };
  return { label: "Party Over", action: "over" };
}

/**
 * The controls the preview offers `uid`: a ticket only for a paid party that can still be
 * attended, to a guest without one (the service refuses co-hosts a ticket too); a reminder to guests while the party is scheduled; the
 * cancellation to the host in every state.
 */
export function previewControlsOf(
  party: Party,
  uid: string | null,
  hasTicket: boolean,
): PreviewControls {
  const isHost = isPartyHost(party, uid);
  const attendable = party.status === "scheduled" || party.status === "live";
  return {
    main: mainControlOf(party, isHost),
    buyTicket: attendable && isPaidParty(party) && !hasTicket && !isHostSide(party, uid),
    reminder: party.status === "scheduled" && !isHost,
    cancel: isHost,
  };
}
