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
    const record = {
      songID,
      title,
      title_lower: title.toLowerCase(),
      artist: "Nova Reyes",
      artist_lower: "nova reyes",
      artistID: uid,
      album: "Test Tones",
      isInAlbum: false,
      genre: "Pop",
      genre_lower: "pop",
      featured: false,
      featuredArtists: "",
      writtenBy: "Nova Reyes",
      producedBy: "Nova Reyes",
      samplesUsed: false,
      usedSamples: "",
      copyrightsDeclared: true,
      freeForAll: false,
      explicit: false,
      songURL,
      previewURL,
      coverURL: "",
      date_added: serverTimestamp(),
      streams: 0,
      chartMetrics: {
        weeklyScore: 0,
        weeklyStreams: 0,
        weeklySaves: 0,
        weeklyPlaylistAdds: 0,
        weeklyShares: 0,
        weeklyByCountry: {},
      },
    };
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
