import {
  collection,
  createApp,
  createUserWithEmailAndPassword,
  doc,
  type DocumentData,
  getAuth,
  getBytes,
  getDoc,
  getDocs,
  getDocuments,
  getStorage,
  query,
  ref,
  serverTimestamp,
  setDoc,
  where,
} from "@lyravine/sdk";

import { site } from "./app";
import type { DemoAccount } from "./site";

/** A service connection of its own, signed in as the given account. */
export class CatalogueReader {
  private constructor(private readonly app: ReturnType<typeof createApp>) {}

  /** Makes a new artist account with its user record, as registration leaves it. */
  static async newArtist(
    artistName: string,
  ): Promise<{ account: DemoAccount; reader: CatalogueReader }> {
    const app = createApp({ serviceUrl: site.baseUrl });
    const email = `artist-${crypto.randomUUID()}@e2e.lyravine`;
    const password = "artist-pass-1";
    const { user } = await createUserWithEmailAndPassword(getAuth(app), email, password);
    await setDoc(doc(getDocuments(app), "users", user.uid), {
      uid: user.uid,
      email,
      name: artistName,
      name_lower: artistName.toLowerCase(),
      username: "artist",
      username_lower: "artist",
      isArtist: true,
      artistName,
      artistName_lower: artistName.toLowerCase(),
      genre: "Pop",
      pushEnabled: true,
      allowsBookingRequests: false,
      createdAt: serverTimestamp(),
      affiliateCode: null,
    });
    return { account: { email, password, uid: user.uid }, reader: new CatalogueReader(app) };
  }

  /** A document's fields, or undefined when it does not exist. */
  async read(...path: string[]): Promise<DocumentData | undefined> {
    const [first = "", ...rest] = path;
    return (await getDoc(doc(getDocuments(this.app), first, ...rest))).data();
  }

  /** Top-level song copies whose `field` equals `value`, with their ids. */
  async songsWhere(field: string, value: string): Promise<{ id: string; data: DocumentData }[]> {
    const songs = query(collection(getDocuments(this.app), "songs"), where(field, "==", value));
    const snapshot = await getDocs(songs);
    return snapshot.docs.map((song) => ({ id: song.id, data: song.data() ?? {} }));
  }

  /** A stored object's bytes; rejects when there is no such object. */
  async object(path: string): Promise<Buffer> {
    return Buffer.from(await getBytes(ref(getStorage(this.app), path)));
  }

  /** The bytes behind a download address. */
  async download(address: string): Promise<Buffer> {
    return Buffer.from(await getBytes(ref(getStorage(this.app), address)));
  }
}
