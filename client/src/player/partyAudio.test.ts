import { describe, expect, it } from "vitest";

import { PartyAudio } from "./partyAudio";

/** The parts of an audio element the party's audio uses, loading only when told to. */
class LoadingAudio extends EventTarget {
  readyState = 0;
  paused = true;
  currentTime = 0;
  volume = 1;
  sources: string[] = [];

  set src(address: string) {
    this.sources.push(address);
    this.readyState = 0;
  }

  play(): Promise<void> {
    this.paused = false;
    return Promise.resolve();
  }

  pause(): void {
    this.paused = true;
  }

  loaded(): void {
    this.readyState = 4;
    this.dispatchEvent(new Event("canplay"));
  }
}

function partyAudioOn(element: LoadingAudio): PartyAudio {
  return new PartyAudio(() => element as unknown as HTMLAudioElement);
}

describe("the party's audio", () => {
  it("takes the position only once the source can play, so loading adds no lag", () => {
    const element = new LoadingAudio();
    const audio = partyAudioOn(element);
    let now = 10;
    audio.play("a.wav", () => now);
    now = 12.5;
    expect(element.paused).toBe(true);
    element.loaded();
    expect(element.currentTime).toBe(12.5);
    expect(element.paused).toBe(false);
  });

  it("gives up a start that a newer one overtook and loads a known address only once", () => {
    const element = new LoadingAudio();
    const audio = partyAudioOn(element);
    audio.play("a.wav", () => 5);
    audio.play("b.wav", () => 7);
    element.loaded();
    expect(element.currentTime).toBe(7);
    audio.play("b.wav", () => 30);
    expect(element.currentTime).toBe(30);
    expect(element.sources).toEqual(["a.wav", "b.wav"]);
  });

  it("pauses in place, resumes from there and stops at the beginning", () => {
    const element = new LoadingAudio();
    const audio = partyAudioOn(element);
    audio.play("a.wav", () => 40);
    audio.pause();
    element.loaded();
    expect(element.paused).toBe(true);
    expect(audio.isPaused()).toBe(true);
    audio.play("a.wav", () => 41);
    audio.pause();
    audio.resume();
    expect(element.currentTime).toBe(41);
    expect(element.paused).toBe(false);
    audio.stop();
    expect(element.paused).toBe(true);
    expect(element.currentTime).toBe(0);
  });
});
