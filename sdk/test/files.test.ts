import { createHash, randomBytes } from "node:crypto";

import { describe, expect, it } from "vitest";

import {
  type App,
  createApp,
  createUserWithEmailAndPassword,
  deleteObject,
  type FetchFunction,
  type FileStorage,
  getAuth,
  getBytes,
  getDownloadURL,
  getGrantedURL,
  getStorage,
  isDownloadURL,
  LyravineError,
  ref,
  uploadBytes,
  uploadBytesResumable,
  type UploadTaskSnapshot,
} from "../src/index.js";

import { type TestServer, useTestServer } from "./server.js";

const kMiB = 1024 * 1024;

let server: TestServer;
let accountCount = 0;

useTestServer((started) => {
  server = started;
});

/** The files service of a new app signed in as a new account. */
async function signedInStorage(fetch?: FetchFunction): Promise<FileStorage> {
  const app: App = createApp({ serviceUrl: server.url, ...(fetch ? { fetch } : {}) });
  const email = `files${++accountCount}@example.org`;
  await createUserWithEmailAndPassword(getAuth(app), email, "secret-1");
  return getStorage(app);
}

async function failureOf(promise: PromiseLike<unknown>): Promise<LyravineError> {
  const error = await Promise.resolve(promise).then(
    () => undefined,
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(LyravineError);
  return error as LyravineError;
}

function sha256(data: Uint8Array): string {
  return createHash("sha256").update(data).digest("hex");
}

describe("files", () => {
  it("uploads, reads through a download address and deletes", async () => {
    const storage = await signedInStorage();
    const data = new TextEncoder().encode("hello, files");
    const target = ref(storage, "notes/a b/hello.txt");
    const { metadata } = await uploadBytes(target, data, { contentType: "text/plain" });
    expect(metadata).toMatchObject({
      fullPath: "notes/a b/hello.txt",
      name: "hello.txt",
      contentType: "text/plain",
      size: data.length,
      sha256: sha256(data),
    });
    const url = await getDownloadURL(target);
    expect(url).toBe(metadata.downloadUrl);

    // A reference made from the address reads without signing in.
    const anonymous = getStorage(createApp({ serviceUrl: server.url }));
    const byUrl = ref(anonymous, url);
    expect(byUrl.fullPath).toBe("notes/a b/hello.txt");
    expect(new Uint8Array(await getBytes(byUrl))).toEqual(data);
    expect(new TextDecoder().decode(await getBytes(byUrl, 5))).toBe("hello");

    expect((await failureOf(deleteObject(ref(anonymous, "notes/a b/hello.txt")))).code).toBe(
      "unauthenticated",
    );
    await deleteObject(target);
    expect((await failureOf(getBytes(byUrl))).code).toBe("not-found");
  });

  it("opens full songs only to their listeners, through a granted address or their token", async () => {
    const artist = await signedInStorage();
    const data = randomBytes(1000);
    const audio = ref(artist, "songs/song-1.m4a");
    const { metadata } = await uploadBytes(audio, data, { contentType: "audio/wav" });
    // Without a song record, only the uploader hears it.
    const anonymous = getStorage(createApp({ serviceUrl: server.url }));
    expect((await failureOf(getBytes(ref(anonymous, metadata.downloadUrl)))).code).toBe(
      "permission-denied",
    );
    expect(Buffer.from(await getBytes(ref(artist, metadata.downloadUrl)))).toEqual(data);
    expect((await failureOf(getGrantedURL(ref(anonymous, "songs/song-1.m4a")))).code).toBe(
      "unauthenticated",
    );
    const stranger = await signedInStorage();
    expect((await failureOf(getGrantedURL(ref(stranger, metadata.downloadUrl)))).code).toBe(
      "permission-denied",
    );

    const granted = await getGrantedURL(ref(artist, metadata.downloadUrl));
    expect(isDownloadURL(granted)).toBe(false);
    expect(isDownloadURL(metadata.downloadUrl)).toBe(true);
    const response = await fetch(granted, { headers: { Range: "bytes=10-19" } });
    expect(response.status).toBe(206);
    expect(Buffer.from(await response.arrayBuffer())).toEqual(data.subarray(10, 20));
  });

  it("answers a Range request with the slice", async () => {
    const storage = await signedInStorage();
    const data = randomBytes(1000);
    const { metadata } = await uploadBytes(ref(storage, "ranges/blob.bin"), data);
    const response = await fetch(metadata.downloadUrl, { headers: { Range: "bytes=100-199" } });
    expect(response.status).toBe(206);
    expect(response.headers.get("Content-Range")).toBe("bytes 100-199/1000");
    expect(Buffer.from(await response.arrayBuffer())).toEqual(data.subarray(100, 200));
  });

  it("refuses to overwrite another user's object", async () => {
    const owner = await signedInStorage();
    await uploadBytes(ref(owner, "shared/owned.txt"), new Uint8Array([1, 2, 3]));
    const other = await signedInStorage();
    const error = await failureOf(uploadBytes(ref(other, "shared/owned.txt"), new Uint8Array([4])));
    expect(error.code).toBe("permission-denied");
  });

  it("reports progress rising to the total and stores the bytes", async () => {
    const storage = await signedInStorage();
    const data = randomBytes(2.5 * kMiB);
    const task = uploadBytesResumable(ref(storage, "big/progress.bin"), data);
    const seen: UploadTaskSnapshot[] = [];
    let completed = false;
    task.on(
      "state_changed",
      (snapshot) => seen.push(snapshot),
      null,
      () => (completed = true),
    );
    const done = await task;

    const transferred = seen.map((s) => s.bytesTransferred);
    expect(transferred).toEqual([...transferred].sort((a, b) => a - b));
    expect(new Set(transferred)).toEqual(new Set([0, kMiB, 2 * kMiB, data.length]));
    expect(seen.every((s) => s.totalBytes === data.length)).toBe(true);
    expect(seen.at(-1)?.state).toBe("success");
    expect(done.metadata?.sha256).toBe(sha256(data));
    expect(completed).toBe(true);
    expect(sha256(new Uint8Array(await getBytes(task.snapshot.ref)))).toBe(sha256(data));
  });

  // A connection that drops once, either before the service sees the chunk or after it
  // stored it; the task must ask where the service stands and go on from there. After the
  // last chunk the session is gone, so the task starts over.
  it.each([
    ["the second chunk before it is stored", kMiB, false, [0, kMiB, kMiB, 2 * kMiB]],
    ["the second chunk after it is stored", kMiB, true, [0, kMiB, 2 * kMiB]],
    ["the last chunk after it is stored", 2 * kMiB, true, [0, kMiB, 2 * kMiB, 0, kMiB, 2 * kMiB]],
  ])("resumes after losing %s", async (name, dropAt, afterStoring, expectedOffsets) => {
    const offsets: number[] = [];
    let dropped = false;
    const flaky: FetchFunction = async (url, init) => {
      const offset = /[?&]offset=(\d+)/.exec(url)?.[1];
      if (offset === undefined) return fetch(url, init);
      offsets.push(Number(offset));
      if (dropped || Number(offset) !== dropAt) return fetch(url, init);
      dropped = true;
      if (afterStoring) await fetch(url, init);
      throw new TypeError("fetch failed: connection reset");
    };
    const storage = await signedInStorage(flaky);
    const data = randomBytes(2.5 * kMiB);
    const task = uploadBytesResumable(ref(storage, `big/${name.replace(/ /g, "-")}.bin`), data);
    expect((await task).metadata?.sha256).toBe(sha256(data));
    expect(offsets).toEqual(expectedOffsets);
    expect(sha256(new Uint8Array(await getBytes(task.snapshot.ref)))).toBe(sha256(data));
  });

  it("pauses, resumes and cancels", async () => {
    const storage = await signedInStorage();
    const data = randomBytes(3 * kMiB);
    const paused = uploadBytesResumable(ref(storage, "big/paused.bin"), data);
    expect(paused.pause()).toBe(true);
    expect(paused.snapshot.state).toBe("paused");
    await new Promise((resolve) => setTimeout(resolve, 100));
    expect(paused.snapshot.bytesTransferred).toBeLessThan(data.length);
    expect(paused.resume()).toBe(true);
    expect((await paused).state).toBe("success");

    const canceled = uploadBytesResumable(ref(storage, "big/canceled.bin"), data);
    const errors: string[] = [];
    canceled.on("state_changed", null, (error) => errors.push(error.code));
    expect(canceled.cancel()).toBe(true);
    expect((await failureOf(canceled)).code).toBe("canceled");
    expect(canceled.snapshot.state).toBe("canceled");
    expect(errors).toEqual(["canceled"]);
    expect(canceled.resume()).toBe(false);
  });
});
