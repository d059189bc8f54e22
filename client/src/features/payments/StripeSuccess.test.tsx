import { render, screen } from "@testing-library/react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterEach, describe, expect, it, vi } from "vitest";

import StripeSuccess from "./StripeSuccess";

function renderAt(entry: string) {
  render(
    <MemoryRouter initialEntries={[entry]}>
      <Routes>
        <Route path="/success" element={<StripeSuccess />} />
      </Routes>
    </MemoryRouter>,
  );
}

/** The window that opened this one, as far as the view uses it. */
function openedBy(): { postMessage: ReturnType<typeof vi.fn> } {
  const opener = { postMessage: vi.fn() };
  Object.defineProperty(window, "opener", { value: opener, configurable: true });
  return opener;
}

afterEach(() => {
  Object.defineProperty(window, "opener", { value: null, configurable: true });
  vi.restoreAllMocks();
});

describe("StripeSuccess", () => {
  it.each([
    ["/success?partyId=party-7", "party-7"],
    ["/success", undefined],
  ])("at %s tells its opener, on our own origin only, and closes", async (entry, partyId) => {
    const opener = openedBy();
    const close = vi.spyOn(window, "close").mockImplementation(() => undefined);
    renderAt(entry);
    expect(await screen.findByText("Payment successful 🎉")).toBeTruthy();
    expect(opener.postMessage).toHaveBeenCalledExactlyOnceWith(
      { type: "STRIPE_SUCCESS", partyId },
      "http://localhost:5173",
    );
    expect(close).toHaveBeenCalledOnce();
  });

  it("only shows its text without an opener", async () => {
    const close = vi.spyOn(window, "close").mockImplementation(() => undefined);
    renderAt("/success?partyId=party-7");
    expect(await screen.findByText("Payment successful 🎉")).toBeTruthy();
    expect(close).not.toHaveBeenCalled();
  });
});
