import { reportFailure } from "../components/alerts";
import type { SupportLevel } from "../records/support";
import { invokeHost, isInsideHost } from "../utils/hostBridge";
import { messageOf } from "../utils/messageOf";
import { reloadPage } from "../utils/pageReload";

import { callFunction, type PageResult, pageUrlOf } from "./callables";

/** Why a payment page could not be shown. */
export type PaymentPageFailure = "no-window" | "no-address";

/** A payment page that could not be shown, told apart by `code`. */
export class PaymentPageError extends Error {
  constructor(
    readonly code: PaymentPageFailure,
    message: string,
  ) {
    super(message);
    this.name = "PaymentPageError";
  }
}

/** The features of the windows that onboarding and checkouts open. */
const kPaymentWindowFeatures = "width=600,height=800";

const kCheckoutCheckMs = 800;
const kOnboardingCheckMs = 500;

const kAllowPopups = "Please allow popups for this site.";
const kNoPageAddress = "Keine gültige Stripe-URL erhalten.";

/** "premium" for a premium fan, else "fan" for a fan, else "none". */
export function getSupportLevel(isFan: boolean, isPremiumFan: boolean): SupportLevel {
  if (isPremiumFan) return "premium";
  return isFan ? "fan" : "none";
}

/**
 * The flow of every payment page: a window is opened at once, while the click that called this
 * still counts as a user gesture (the function's first step runs before anything is awaited),
 * then the callable is asked for the page, which is loaded into the window. Fails with
 * "no-window" before the callable runs when no window opened, with "no-address" when the answer
 * names no page; whatever fails after the window opened closes it again. Answers the window.
 */
async function openPageWindow(
  requestPage: () => Promise<PageResult | null>,
  features?: string,
): Promise<Window> {
  const opened =
    features === undefined ? window.open("", "_blank") : window.open("", "_blank", features);
  if (!opened) throw new PaymentPageError("no-window", "the payment window could not be opened");
  try {
    const url = pageUrlOf(await requestPage());
    if (!url) throw new PaymentPageError("no-address", kNoPageAddress);
    opened.location.href = url;
    return opened;
  } catch (failure) {
    opened.close();
    throw failure;
  }
}

/**
 * Calls `onClosed` once `target` has been closed, checking every `everyMs`; answers the function
 * that stops checking.
 */
function whenWindowCloses(target: Window, everyMs: number, onClosed: () => void): () => void {
  const timer = setInterval(() => {
    if (!target.closed) return;
    clearInterval(timer);
    onClosed();
  }, everyMs);
  return () => clearInterval(timer);
}

/**
 * Shows a payment page in a window of its own and reloads the whole page once the user closed
 * it, so every view reads the state the payment left. Tells the user when no window may open,
 * and any other failure in `failureText`, or in the failure's own words without one.
 */
async function showPaymentPage(
  requestPage: () => Promise<PageResult | null>,
  checkEveryMs: number,
  prefix: string,
  failureText?: string,
  onClosed: () => void = reloadPage,
): Promise<void> {
  try {
    const page = await openPageWindow(requestPage, kPaymentWindowFeatures);
    whenWindowCloses(page, checkEveryMs, onClosed);
  } catch (failure) {
    if (failure instanceof PaymentPageError && failure.code === "no-window") {
      reportFailure(kAllowPopups);
      return;
    }
    reportFailure(failureText ?? messageOf(failure), { prefix, cause: failure });
  }
}

/**
 * Starts a subscription to the artist: "premium" opens the premium checkout, any other tier the
 * fan checkout. Call it straight from the click. Each start has its own window and check.
 */
export function startStripeSubscription(artistUid: string, tier = "fan"): Promise<void> {
  const callable =
    tier === "premium" ? "createPremiumCheckoutSessionV2" : "createCheckoutSessionV2";
  return showPaymentPage(
    () => callFunction(callable, { artistUid }),
    kCheckoutCheckMs,
    "❌ Stripe checkout error:",
  );
}

/**
 * Opens the Gold membership checkout and calls `onClosed` once its window was closed, instead of
 * reloading the page, so the caller can read what the payment changed and go on. Call it
 * straight from the click.
 */
export function startGoldCheckout(onClosed: () => void): Promise<void> {
  return showPaymentPage(
    () => callFunction("createGoldCheckoutSessionV1"),
    kCheckoutCheckMs,
    "❌ Gold checkout error:",
    undefined,
    onClosed,
  );
}

/** Stops the viewer's subscription to the artist; a failure is logged and passed on. */
export async function cancelStripeSubscription(artistUid: string): Promise<void> {
  try {
    await callFunction("cancelSubscriptionV2", { artistUid });
  } catch (failure) {
    console.error("❌ Cancel subscription error:", failure);
    throw failure;
  }
}

/** Opens the payout-account onboarding from the own profile. Call it straight from the click. */
export function startStripeOnboarding(): Promise<void> {
  return showPaymentPage(
    () => callFunction("createStripeAccountV2"),
    kOnboardingCheckMs,
    "❌ Stripe onboarding error:",
    "Fehler beim Einrichten deines Kontos.",
  );
}

/**
 * Opens the payout-account onboarding in a window of its own and calls `onClosed` once the
 * artist closes it; answers the function that stops watching the window.
 */
export async function startOnboarding(onClosed: () => void): Promise<() => void> {
  const onboarding = await openPageWindow(
    () => callFunction("createStripeAccountV2"),
    kPaymentWindowFeatures,
  );
  return whenWindowCloses(onboarding, kOnboardingCheckMs, onClosed);
}

/**
 * Opens the artist's payout dashboard: inside the desktop host in the system's browser, in a
 * plain browser in a new tab. Fails with "no-address" when the callable names no page.
 */
export async function openPayoutDashboard(): Promise<void> {
  const requestPage = () => callFunction("getStripeDashboardLinkV2");
  if (!isInsideHost()) {
    await openPageWindow(requestPage);
    return;
  }
  const url = pageUrlOf(await requestPage());
  if (!url) throw new PaymentPageError("no-address", "the dashboard callable answered no page");
  await invokeHost("plugin:shell|open", { path: url });
}
