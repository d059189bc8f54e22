import { askUser } from "../../components/alerts";
import { cancelStripeSubscription, startStripeSubscription } from "../../services/payments";
import { signedInUid } from "../../services/session";

/** What the profile shows of the viewer's support for its owner. */
export interface SupportState {
  isFan: boolean;
  isPremiumFan: boolean;
}

/** What the profile's support buttons hand over. */
export interface SupportActionInput {
  /** The profile owner. */
  artistUid: string;
  /** The owner's `name`, quoted in the question. */
  artistName: string;
  support: SupportState;
  /** Changes the shown support state; a React state setter fits. */
  setSupport(change: (shown: SupportState) => SupportState): void;
}

const kPaymentStops = "The payment is being stopped.";

/**
 * Cancels and, once the cancel completed, applies `cleared` to the shown state. A failed cancel
 * was logged by the cancel itself and leaves the view as it was.
 */
async function cancelThen(
  { artistUid, setSupport }: SupportActionInput,
  cleared: (shown: SupportState) => SupportState,
): Promise<void> {
  try {
    await cancelStripeSubscription(artistUid);
  } catch {
    return;
  }
  setSupport(cleared);
}

/**
 * "Become a Fan" and "Cancel Membership": a fan of either tier may cancel (which clears both
 * tiers), anyone else may start the fan checkout. Call it straight from the click, since the
 * checkout opens its window before anything is awaited.
 */
export async function runFanAction(input: SupportActionInput): Promise<void> {
  if (signedInUid() === null) return;
  const { isFan, isPremiumFan } = input.support;
  if (isFan || isPremiumFan) {
    if (!askUser("Don't you want to be a fan anymore?", kPaymentStops)) return;
    await cancelThen(input, () => ({ isFan: false, isPremiumFan: false }));
    return;
  }
  if (askUser(`Do you want to become a Fan of ${input.artistName}? It costs 1€/month.`)) {
    await startStripeSubscription(input.artistUid, "fan");
  }
}

/**
 * The premium buttons: a premium fan may cancel (which clears premium only; the fan state
 * follows the support record's live listener), anyone else may start the premium checkout, a
 * fan too. Call it straight from the click.
 */
export async function runPremiumAction(input: SupportActionInput): Promise<void> {
  if (signedInUid() === null) return;
  if (input.support.isPremiumFan) {
    if (!askUser("Don't you want to be a Premium Fan anymore?", kPaymentStops)) return;
    await cancelThen(input, (shown) => ({ ...shown, isPremiumFan: false }));
    return;
  }
  const question = `Do you want to become a Premium Fan of ${input.artistName}? It costs 3.49€/month.`;
  if (askUser(question)) await startStripeSubscription(input.artistUid, "premium");
}
