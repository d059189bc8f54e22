import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { type PlayerActions, PlayerProvider, usePlayerActions } from "../player/PlayerContext";

import { SessionTimer } from "./SessionTimer";

beforeEach(() => {
  vi.useFakeTimers({ now: 1_700_000_000_000 });
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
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

  it("rises above the player bar once a song is loaded", () => {
    vi.spyOn(console, "log").mockImplementation(() => undefined);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    grantUntil(String(Date.now() + 60_000));
    let player: PlayerActions | undefined;
    function SongStarter() {
      player = usePlayerActions();
      return null;
    }
    render(
      <PlayerProvider>
        <SessionTimer onExpire={vi.fn()} />
        <SongStarter />
      </PlayerProvider>,
    );
    const countdown = screen.getByText("-1:00");
    expect(countdown.className).toBe("session-timer");

    act(() =>
      player?.playSong({
        id: "s1",
        title: "Song",
        artist: "Ava",
        artistID: "ava",
        songURL: "full/s1",
        previewURL: "preview/s1",
        coverURL: "",
      }),
    );
    expect(countdown.className).toBe("session-timer is-above-player");
  });
});
