import { randomUUID } from "node:crypto";

import {
  type App,
  arrayUnion,
  createApp,
  doc,
  getAuth,
  getDocuments,
  getDownloadURL,
  getStorage,
  ref,
  serverTimestamp,
  setDoc,
  signInWithEmailAndPassword,
  updateDoc,
  uploadBytes,
} from "@lyravine/sdk";

import { site } from "./app";
import { sineWav } from "./media";
import type { DemoAccount } from "./site";
import { songRecord } from "./songRecords";

// A low rate keeps a 45-second song small.
const kSampleRate = 8000;

/** An artist signed in through the SDK, publishing songs and albums as the upload views do. */
export class Publisher {
  private constructor(
    private readonly app: App,
    readonly account: DemoAccount,
  ) {}

  static async signIn(account: DemoAccount): Promise<Publisher> {
    const app = createApp({ serviceUrl: site.baseUrl });
    await signInWithEmailAndPassword(getAuth(app), account.email, account.password);
    return new Publisher(app, account);
  }

  private async uploadTone(path: string, seconds: number): Promise<string> {
    const object = ref(getStorage(this.app), path);
    await uploadBytes(object, new Uint8Array(sineWav(seconds, kSampleRate, 1)), {
      contentType: "audio/wav",
    });
    return getDownloadURL(object);
  }

  /** A song whose audio is a tone of `seconds`; without `previewSeconds` it has no preview. */
  async song(title: string, seconds: number, previewSeconds?: number): Promise<string> {
    const songID = randomUUID();
    const songURL = await this.uploadTone(`songs/${songID}.m4a`, seconds);
    const previewURL =
      previewSeconds === undefined
        ? ""
        : await this.uploadTone(`previews/${songID}.wav`, previewSeconds);
    const { uid } = this.account;
    const record = songRecord({
      songID,
      title,
      artist: "Nova Reyes",
      artistID: uid,
      album: "Test Tones",
      genre: "Pop",
      songURL,
      previewURL,
    });
    const db = getDocuments(this.app);
    await setDoc(doc(db, "songs", songID), record);
    await setDoc(doc(db, "users", uid, "songs", songID), record);
    return songID;
  }

  /** An album holding `songIDs` in this order; answers its id. */
  async album(albumName: string, songIDs: string[]): Promise<string> {
    const albumID = randomUUID();
    const { uid } = this.account;
    const record = {
      albumID,
      albumName,
      artist: "Nova Reyes",
      genre: "Pop",
      genre_lower: "pop",
      coverURL: "",
      owner: uid,
      songs: [],
      date_created: serverTimestamp(),
    };
    const db = getDocuments(this.app);
    const copies = [doc(db, "albums", albumID), doc(db, "users", uid, "albums", albumID)];
    for (const copy of copies) await setDoc(copy, record);
    for (const songID of songIDs) {
      for (const copy of copies) await updateDoc(copy, { songs: arrayUnion(songID) });
    }
    return albumID;
  }
}
