import { invokeHost, isInsideHost } from "../utils/hostBridge";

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

const kOnboardingCheckMs = 500;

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
    if (!url) throw new PaymentPageError("no-address", "the payment callable answered no page");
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
