import { doc, getDoc, getGrantedURL, ref, signOut } from "@lyravine/sdk";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { WebSocket } from "ws";

import { sendBlobBodiesAsBytes } from "../../../test/blobBodies";
import type * as Backend from "../../backend";

import type * as Diaries from "./diaries";
import { PremiumHub } from "./testing/premiumHub";

// Publishing under the service's access rules, as the artist on the page's own connection.

let hub: PremiumHub;
let backend: typeof Backend;
let diaries: typeof Diaries;

beforeAll(async () => {
  hub = await PremiumHub.start(1);
  vi.stubEnv("VITE_SERVICE_URL", hub.url);
  vi.stubGlobal("WebSocket", WebSocket);
  backend = await import("../../backend");
  diaries = await import("./diaries");
  sendBlobBodiesAsBytes();
  await hub.signIn(backend.auth, hub.artist);
}, 60_000);

afterAll(async () => {
  await signOut(backend.auth);
  await hub.stop();
});

async function storedPost(postId: string) {
  const path = ["users", hub.artist.uid, "studioDiaries", postId] as const;
  return (await getDoc(doc(backend.db, ...path))).data() ?? {};
}

/** The object behind a download address: its path and the content type it is served with. */
async function objectOf(address: unknown) {
  const object = ref(backend.storage, address as string);
  const served = await fetch(await getGrantedURL(object));
  return { path: object.fullPath, contentType: served.headers.get("content-type") };
}

const kBytes = new Uint8Array([1, 2, 3, 4]);
const kNoCounts = { "🔥": 0, "🎧": 0, "🖤": 0, "✨": 0 };

describe("publishPost", () => {
  it("writes a text post whole, every count at 0", async () => {
    const postId = await diaries.publishPost(hub.artist.uid, {
      type: "text",
      caption: "",
      text: "New song tomorrow",
      file: null,
    });
    expect(await storedPost(postId)).toMatchObject({
      type: "text",
      authorId: hub.artist.uid,
      caption: "",
      text: "New song tomorrow",
      reactionCounts: kNoCounts,
    });
  });

  it.each([
    ["memo.ogg", "audio/ogg", "ogg", "audio/ogg"],
    ["memo", "", "memo", "audio/m4a"],
  ])("stores the voice note %j (%j) as .%s with %s", async (name, type, extension, stored) => {
    const file = new File([kBytes], name, { type });
    const readers = { still: vi.fn(), duration: vi.fn(async () => 3.5) };
    const postId = await diaries.publishPost(
      hub.artist.uid,
      { type: "voice", caption: "Hum", text: "", file },
      readers,
    );
    const post = await storedPost(postId);
    expect(post).toMatchObject({ type: "voice", duration: 3.5, mimeType: stored, caption: "Hum" });
    expect(await objectOf(post["mediaURL"])).toEqual({
      path: `studioDiaries/${hub.artist.uid}/${postId}.${extension}`,
      contentType: stored,
    });
    expect(readers.still).not.toHaveBeenCalled();
  });

  it("publishes a video without a still or a length when neither can be read", async () => {
    const file = new File([kBytes], "clip.mov", { type: "" });
    const readers = { still: vi.fn(async () => null), duration: vi.fn(async () => null) };
    const postId = await diaries.publishPost(
      hub.artist.uid,
      { type: "video", caption: "", text: "", file },
      readers,
    );
    const post = await storedPost(postId);
    expect(post).toMatchObject({ type: "video", thumbURL: null, duration: null });
    expect(await objectOf(post["mediaURL"])).toEqual({
      path: `studioDiaries/${hub.artist.uid}/${postId}.mp4`,
      contentType: "video/mp4",
    });
  });

  it("uploads a video's still beside it as a JPEG", async () => {
    const file = new File([kBytes], "clip.webm", { type: "video/webm" });
    const still = new Blob([kBytes], { type: "image/png" });
    const readers = { still: vi.fn(async () => still), duration: vi.fn(async () => 1) };
    const postId = await diaries.publishPost(
      hub.artist.uid,
      { type: "video", caption: "", text: "", file },
      readers,
    );
    const post = await storedPost(postId);
    expect(await objectOf(post["mediaURL"])).toMatchObject({ contentType: "video/webm" });
    expect(await objectOf(post["thumbURL"])).toEqual({
      path: `studioDiaries/${hub.artist.uid}/${postId}_thumb.jpg`,
      contentType: "image/jpeg",
    });
  });

  it("stores a picture as .jpg with its own type, or image/jpeg without one", async () => {
    for (const [type, stored] of [
      ["image/png", "image/png"],
      ["", "image/jpeg"],
    ]) {
      const file = new File([kBytes], "shot", { type });
      const postId = await diaries.publishPost(hub.artist.uid, {
        type: "image",
        caption: "Studio A",
        text: "",
        file,
      });
      const post = await storedPost(postId);
      expect(await objectOf(post["mediaURL"])).toEqual({
        path: `studioDiaries/${hub.artist.uid}/${postId}.jpg`,
        contentType: stored,
      });
    }
  });
});
