import type { Page } from "playwright-core";

/** Fills the checkout page's card form with `card` and pays. */
export async function payWith(checkout: Page, card: string): Promise<void> {
  await checkout.getByLabel("Card number").fill(card);
  await checkout.getByLabel("Expiry (MM/YY)").fill("12/39");
  await checkout.getByLabel("CVC").fill("123");
  await checkout.getByLabel("Name on card").fill("Paula Payer");
  await checkout.getByRole("button", { name: /^Pay / }).click();
}
