import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { usePartyCountdown } from "./usePartyCountdown";

const kNow = 1_800_000_000_000;

beforeEach(() => {
  vi.useFakeTimers({ now: kNow });
});

afterEach(() => {
  vi.useRealTimers();
});

function Countdown({ startMs }: { startMs: number | null }) {
  return <p>{usePartyCountdown(startMs) ?? "none"}</p>;
}

describe("usePartyCountdown", () => {
  it("ticks once a second, the first time one second after it is shown", () => {
    const { container } = render(<Countdown startMs={kNow + 62_000} />);
    expect(container.textContent).toBe("1m 2s");
    act(() => vi.advanceTimersByTime(999));
    expect(container.textContent).toBe("1m 2s");
    act(() => vi.advanceTimersByTime(1));
    expect(container.textContent).toBe("1m 1s");
    act(() => vi.advanceTimersByTime(61_000));
    expect(container.textContent).toBe("LIVE RIGHT NOW");
  });

  it("shows nothing without a start", () => {
    const { container } = render(<Countdown startMs={null} />);
    act(() => vi.advanceTimersByTime(5000));
    expect(container.textContent).toBe("none");
  });
});
