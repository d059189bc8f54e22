import { afterEach, describe, expect, it } from "vitest";

import { kIdleState, type PlayerState } from "./AudioPlayerService";
import { claimSpaceKey, handlePlayerKey, type KeyControls } from "./keys";

function controls(state: Partial<PlayerState>) {
  const calls: string[] = [];
  const target: KeyControls = {
    getState: () => ({ ...kIdleState, ...state }),
    togglePlay: () => calls.push("toggle"),
    skipNext: () => calls.push("next"),
    skipPrevious: () => calls.push("previous"),
  };
  return { calls, target };
}

const kSong = {
  id: "s",
  title: "S",
  artist: "A",
  artistID: "a",
  songURL: "",
  previewURL: "",
  coverURL: "",
};

function press(code: string, target: KeyControls) {
  const event = new KeyboardEvent("keydown", { code, cancelable: true });
  handlePlayerKey(event, target);
  return event;
}

afterEach(() => {
  document.body.replaceChildren();
});

describe("the player keys", () => {
  it.each([
    ["Space", "toggle"],
    ["ArrowRight", "next"],
    ["ArrowLeft", "previous"],
  ])("%s runs %s and keeps the page from scrolling", (code, call) => {
    const { calls, target } = controls({ currentSong: kSong, isPlaying: true });
    expect(press(code, target).defaultPrevented).toBe(true);
    expect(calls).toEqual([call]);
  });

  it.each([
    ['<input type="text">'],
    ['<input type="range">'],
    ['<input type="checkbox">'],
    ["<textarea></textarea>"],
    ["<select><option>1</option></select>"],
    ['<div contenteditable="true"><span tabindex="0">x</span></div>'],
  ])("leaves every key to a focused %s", (html) => {
    document.body.innerHTML = html;
    const focusable = document.body.querySelector("span, input, textarea, select") as HTMLElement;
    focusable.focus();
    const { calls, target } = controls({ currentSong: kSong });
    for (const code of ["Space", "ArrowRight", "ArrowLeft"]) {
      expect(press(code, target).defaultPrevented).toBe(false);
    }
    expect(calls).toEqual([]);
  });

  it.each([
    [25, false, []],
    [19, false, ["toggle"]],
    [25, true, ["toggle"]],
  ])("Space at %s s, fan %s, runs %j", (currentTime, isFan, expected) => {
    const { calls, target } = controls({ currentSong: kSong, currentTime, isFan });
    press("Space", target);
    expect(calls).toEqual(expected);
  });

  it("leaves Space to a view while it holds a claim, and takes it back once released", () => {
    const { calls, target } = controls({ currentSong: kSong, isPlaying: true });
    const release = claimSpaceKey();
    const releaseAgain = claimSpaceKey();
    expect(press("Space", target).defaultPrevented).toBe(false);
    press("ArrowRight", target);
    release();
    release();
    press("Space", target);
    releaseAgain();
    press("Space", target);
    expect(calls).toEqual(["next", "toggle"]);
  });
});
