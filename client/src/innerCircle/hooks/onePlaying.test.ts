import { describe, expect, it, vi } from "vitest";

import { OnePlaying } from "./onePlaying";

describe("OnePlaying", () => {
  it("pauses the card before when another starts, and forgets a card that stopped", () => {
    const one = new OnePlaying();
    const pauseVideo = vi.fn();
    const pauseVoice = vi.fn();
    one.start("video", pauseVideo);
    one.start("video", pauseVideo);
    expect(pauseVideo).not.toHaveBeenCalled();
    one.start("voice", pauseVoice);
    expect(pauseVideo).toHaveBeenCalledOnce();
    expect(one.playing).toBe("voice");
    one.stop("video");
    expect(one.playing).toBe("voice");
    one.stop("voice");
    expect(one.playing).toBeNull();
  });
});
