import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { SessionTimer } from "./SessionTimer";

beforeEach(() => {
  vi.useFakeTimers({ now: 1_700_000_000_000 });
});

afterEach(() => {
  vi.useRealTimers();
});

function grantUntil(expires: string) {
  sessionStorage.setItem("access_granted", "true");
  sessionStorage.setItem("access_expires", expires);
}

describe("SessionTimer", () => {
  it("counts down in whole seconds", () => {
    grantUntil(String(Date.now() + 847_000));
    const { container } = render(<SessionTimer onExpire={vi.fn()} />);
    expect(container.textContent).toBe("-14:07");

    act(() => vi.advanceTimersByTime(8_000));
    expect(container.textContent).toBe("-13:59");
  });

  it("revokes the grant and reloads once it runs out", () => {
    grantUntil(String(Date.now() + 2_000));
    const onExpire = vi.fn();
    const { container } = render(<SessionTimer onExpire={onExpire} />);
    expect(screen.getByText("-0:02")).toBeTruthy();

    act(() => vi.advanceTimersByTime(2_000));

    expect(onExpire).toHaveBeenCalledOnce();
    expect(sessionStorage.getItem("access_granted")).toBeNull();
    expect(sessionStorage.getItem("access_expires")).toBeNull();
    expect(container.textContent).toBe("");

    act(() => vi.advanceTimersByTime(5_000));
    expect(onExpire).toHaveBeenCalledOnce();
  });

  it("hides itself for an expiry that is not a number and never reloads", () => {
    grantUntil("tomorrow");
    const onExpire = vi.fn();
    const { container } = render(<SessionTimer onExpire={onExpire} />);
    act(() => vi.advanceTimersByTime(5_000));
    expect(container.textContent).toBe("");
    expect(onExpire).not.toHaveBeenCalled();
    expect(sessionStorage.getItem("access_expires")).toBe("tomorrow");
  });
});
