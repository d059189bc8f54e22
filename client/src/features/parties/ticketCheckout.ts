import { pageUrlOf } from "../../services/callables";
import { requestTicketCheckout } from "../../services/parties";
import { reloadPage } from "../../utils/pageReload";

export const kCheckoutWindowName = "StripeCheckout";
const kCheckoutWidth = 500;
const kCheckoutHeight = 700;

/** Gives the service's ticket record time to arrive before the page reads everything anew. */
export const kReloadAfterPurchaseMs = 1500;

/** Where the application window lies on the screen, as `window` tells it. */
export interface WindowFrame {
  screenX: number;
  screenY: number;
  outerWidth: number;
  outerHeight: number;
}

/** The checkout window's features: 500 × 700, centred over `frame`. */
export function checkoutWindowFeatures(frame: WindowFrame): string {
  const left = Math.round(frame.screenX + (frame.outerWidth - kCheckoutWidth) / 2);
  const top = Math.round(frame.screenY + (frame.outerHeight - kCheckoutHeight) / 2);
  return `width=${kCheckoutWidth},height=${kCheckoutHeight},left=${left},top=${top}`;
}

/** The parts of a window message the checkout looks at. */
export type CheckoutMessage = Pick<MessageEvent, "source" | "origin" | "data">;

/**
 * True for the success message of the checkout window we opened, sent by a page of the app's
 * own origin: any other window or page could otherwise make the preview believe in a ticket.
 */
export function isCheckoutSuccess(
  message: CheckoutMessage,
  checkout: Window,
  ownOrigin: string,
): boolean {
  const data: unknown = message.data;
  return (
    message.source === checkout &&
    message.origin === ownOrigin &&
    typeof data === "object" &&
    data !== null &&
    (data as { type?: unknown }).type === "STRIPE_SUCCESS"
  );
}

/**
 * Buys a ticket for the party. The window opens first, while the click that called this still
 * counts as a user gesture; then the service is asked for the checkout page, which is loaded
 * there. A failed call or an answer without a web address closes the window again. The success
 * message of that window logs "🎉 Purchase complete" and reloads the page 1500 ms later.
 * Answers the function that stops waiting for the message.
 */
export function startTicketCheckout(partyId: string): () => void {
  const checkout = window.open("", kCheckoutWindowName, checkoutWindowFeatures(window));
  if (!checkout) {
    console.error("❌ Ticket checkout error:", new Error("the checkout window could not open"));
    return () => undefined;
  }
  const onMessage = (message: MessageEvent) => {
    if (!isCheckoutSuccess(message, checkout, window.location.origin)) return;
    stop();
    console.log("🎉 Purchase complete");
    setTimeout(reloadPage, kReloadAfterPurchaseMs);
  };
  const stop = () => window.removeEventListener("message", onMessage);
  window.addEventListener("message", onMessage);
  requestTicketCheckout(partyId)
    .then((answer) => {
      const url = pageUrlOf(answer);
      if (!url) throw new Error("the checkout answered no page address");
      checkout.location.href = url;
    })
    .catch((failure: unknown) => {
      stop();
      checkout.close();
      console.error("❌ createPartyCheckoutSessionV2 error:", failure);
    });
  return stop;
}
