import {
  addDoc,
  collection,
  getFunctions,
  httpsCallable,
  serverTimestamp,
  Timestamp,
} from "@lyravine/sdk";
import type { Browser, BrowserContext, Page } from "playwright-core";

import { routeUrl } from "./app";
import { answerDialogs, type Dialogs, signInToFeed } from "./browsing";
import type { Person } from "./people";
import { Publisher } from "./publishedSongs";

/** A host's party ready for a test: its id and its songs in queue order. */
export interface TestParty {
  partyId: string;
  trackIds: string[];
}

/**
 * A scheduled party of `host`, written as the creation form writes it, with `songCount` new
 * tone songs of `songSeconds` each; paid when `price` is above 0.
 */
export async function scheduleParty(
  host: Person,
  options: { title: string; price: number; songCount: number; songSeconds: number },
): Promise<TestParty> {
  const publisher = await Publisher.signIn(host.account);
  const trackIds: string[] = [];
  for (let n = 1; n <= options.songCount; n += 1) {
    trackIds.push(await publisher.song(`${options.title} ${n}`, options.songSeconds));
  }
  const added = await addDoc(collection(host.db, "listeningParties"), {
    title: options.title,
    artistID: host.uid,
    coHostIDs: [],
    status: "scheduled",
    partyDate: Timestamp.fromMillis(Date.now() + 60 * 60 * 1000),
    createdAt: serverTimestamp(),
    trackIds,
    currentTrackIndex: 0,
    trackStartedAt: null,
    playbackState: "idle",
    voiceEnabled: false,
    voice: { provider: "agora", token: "" },
    imageURL: "",
    promotionText: "",
    freeForAll: options.price === 0,
    peopleMax: 100,
    price: options.price,
    purchaseCount: 0,
    genre: "Pop",
    genre_lower: "pop",
  });
  return { partyId: added.id, trackIds };
}

type PartyCallable = "startListeningPartyV2" | "joinListeningPartyV2";

/** Calls a party callable as `person`; rejects with the service's refusal. */
export async function callForParty(
  person: Person,
  name: PartyCallable,
  partyId: string,
): Promise<void> {
  await httpsCallable(getFunctions(person.db.app), name)({ partyId });
}

/** Milliseconds since the epoch of one of the party's times; rejects while it has none. */
export async function partyTimeMs(
  person: Person,
  partyId: string,
  field: "trackStartedAt" | "pausedAt",
): Promise<number> {
  const time: unknown = (await person.read("listeningParties", partyId))?.[field];
  if (!(time instanceof Timestamp)) throw new Error(`party ${partyId} has no ${field}`);
  return time.toMillis();
}

interface WatchedWindow {
  playedMedia: HTMLMediaElement[];
}

/**
 * Keeps every media element a page of `context` plays, so that a test can read the party's
 * audio, which plays through an element of its own that is never part of the document.
 */
export async function watchPlayedMedia(context: BrowserContext): Promise<void> {
  await context.addInitScript(() => {
    const watched = window as unknown as WatchedWindow;
    watched.playedMedia = [];
    const play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function playWatched(this: HTMLMediaElement) {
      if (!watched.playedMedia.includes(this)) watched.playedMedia.push(this);
      return play.call(this);
    };
  });
}

/**
 * Makes the clocks of the pages of `context` run `aheadMs` ahead of the machine's: `Date`, its
 * `now` and the page's time origin.
 */
export async function shiftClock(context: BrowserContext, aheadMs: number): Promise<void> {
  await context.addInitScript((shift: number) => {
    const RealDate = Date;
    const realNow = RealDate.now.bind(RealDate);
    class ShiftedDate extends RealDate {
      constructor(...args: unknown[]) {
        if (args.length === 0) super(realNow() + shift);
        else super(...(args as [string | number | Date]));
      }

      static override now(): number {
        return realNow() + shift;
      }
    }
    globalThis.Date = ShiftedDate as DateConstructor;
    const origin = performance.timeOrigin + shift;
    Object.defineProperty(performance, "timeOrigin", { get: () => origin });
  }, aheadMs);
}

/** A song's audio in a page: where it is and whether it plays, read at `atMs` (this clock). */
export interface SongReading {
  position: number;
  paused: boolean;
  atMs: number;
}

/** The latest played media element of the page whose address names `songId`, read now. */
export async function readSong(page: Page, songId: string): Promise<SongReading | null> {
  const before = Date.now();
  const seen = await page.evaluate((id) => {
    const watched = window as unknown as WatchedWindow;
    const element = [...watched.playedMedia]
      .reverse()
      .find((media) => decodeURIComponent(media.currentSrc || media.src).includes(id));
    return element ? { position: element.currentTime, paused: element.paused } : null;
  }, songId);
  const after = Date.now();
  return seen && { ...seen, atMs: (before + after) / 2 };
}

/** Waits until the page plays `songId` past its first moments; answers that reading. */
export async function songPlaying(page: Page, songId: string): Promise<SongReading> {
  const deadline = Date.now() + 15000;
  for (;;) {
    const reading = await readSong(page, songId);
    if (reading && !reading.paused && reading.position > 0) return reading;
    if (Date.now() > deadline) throw new Error(`the page never played ${songId}`);
    await page.waitForTimeout(100);
  }
}

/**
 * How far, in seconds, a playing song lags behind the position its start implies; negative
 * when it runs ahead. This process shares the service's clock, being on the same machine.
 */
export function lagBehind(reading: SongReading, startedAtMs: number): number {
  return (reading.atMs - startedAtMs) / 1000 - reading.position;
}

interface VoiceProbe {
  sockets: WebSocket[];
  /** Audio frames received, by speaker uid. */
  framesFrom: Record<string, number>;
}

/**
 * Keeps every voice relay socket of the pages of `context` and counts the audio frames each
 * receives by speaker, as the relay names them in each frame's head.
 */
export async function watchVoiceSockets(context: BrowserContext): Promise<void> {
  await context.addInitScript(() => {
    const probe: VoiceProbe = { sockets: [], framesFrom: {} };
    (window as unknown as { voiceProbe: VoiceProbe }).voiceProbe = probe;
    const RealSocket = WebSocket;
    class WatchedSocket extends RealSocket {
      constructor(url: string | URL, protocols?: string | string[]) {
        super(url, protocols);
        if (!String(url).endsWith("/v1/voice")) return;
        probe.sockets.push(this);
        this.addEventListener("message", ({ data }: MessageEvent<unknown>) => {
          if (!(data instanceof ArrayBuffer)) return;
          const bytes = new Uint8Array(data);
          const uid = new TextDecoder().decode(bytes.subarray(1, 1 + (bytes[0] ?? 0)));
          probe.framesFrom[uid] = (probe.framesFrom[uid] ?? 0) + 1;
        });
      }
    }
    globalThis.WebSocket = WatchedSocket;
  });
}

/** The audio frames the page's voice sockets received from `uid` so far. */
export function framesFrom(page: Page, uid: string): Promise<number> {
  return page.evaluate(
    (speaker) =>
      (window as unknown as { voiceProbe: VoiceProbe }).voiceProbe.framesFrom[speaker] ?? 0,
    uid,
  );
}

/**
 * Sends loud 20 ms frames of 16 kHz PCM straight over the page's open voice socket for
 * `seconds`, as a client would that ignores what its record says; answers the frames sent
 * while the socket stayed open.
 */
export function sendLoudFrames(page: Page, seconds: number): Promise<number> {
  return page.evaluate(async (duration) => {
    const { sockets } = (window as unknown as { voiceProbe: VoiceProbe }).voiceProbe;
    const socket = [...sockets].reverse().find((entry) => entry.readyState === WebSocket.OPEN);
    if (!socket) throw new Error("no open voice socket");
    const frame = new Int16Array(320);
    for (let n = 0; n < frame.length; n += 1) {
      frame[n] = Math.round(20000 * Math.sin((2 * Math.PI * 440 * n) / 16000));
    }
    let sent = 0;
    for (let n = 0; n < Math.round((duration * 1000) / 20); n += 1) {
      if (socket.readyState !== WebSocket.OPEN) break;
      socket.send(frame);
      sent += 1;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    return sent;
  }, seconds);
}

/** One person at their own computer, in a party view. */
export interface PartySide {
  person: Person;
  page: Page;
  dialogs: Dialogs;
}

/**
 * Signs `person` in, in a browser context of their own, and opens `route`. The context's pages
 * keep the media they play and their voice sockets, and run their clock `clockAheadMs` ahead
 * when given. The caller closes the context.
 */
export async function openSide(
  browser: Browser,
  person: Person,
  route: string,
  options: { clockAheadMs?: number } = {},
): Promise<PartySide> {
  const context = await browser.newContext();
  context.setDefaultTimeout(10000);
  await watchPlayedMedia(context);
  await watchVoiceSockets(context);
  if (options.clockAheadMs !== undefined) await shiftClock(context, options.clockAheadMs);
  const page = await context.newPage();
  const dialogs = answerDialogs(page);
  await signInToFeed(page, person);
  await page.goto(routeUrl(route));
  return { person, page, dialogs };
}

export async function closeSides(...sides: PartySide[]): Promise<void> {
  for (const side of sides) await side.page.context().close();
}
