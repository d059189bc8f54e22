import {
  collection,
  createApp,
  createUserWithEmailAndPassword,
  doc,
  type DocumentData,
  type Documents,
  getAuth,
  getDoc,
  getDocs,
  getDocuments,
  serverTimestamp,
  setDoc,
} from "@lyravine/sdk";
import { expect } from "vitest";

import { site } from "./app";
import type { DemoAccount } from "./site";

/** How a new account's user record starts. */
interface NewRecord {
  name: string;
  isArtist: boolean;
  allowsBookingRequests?: boolean;
}

/**
 * A new account with the user record registration writes, signed in through the SDK: it sets up
 * what a test needs and reads, with its own rights, what the views stored.
 */
export class Person {
  private constructor(
    readonly account: DemoAccount,
    readonly db: Documents,
  ) {}

  private static async create({ name, isArtist, allowsBookingRequests = false }: NewRecord) {
    const app = createApp({ serviceUrl: site.baseUrl });
    const email = `person-${crypto.randomUUID()}@e2e.lyravine`;
    const password = "person-pass-1";
    const { user } = await createUserWithEmailAndPassword(getAuth(app), email, password);
    const db = getDocuments(app);
    await setDoc(doc(db, "users", user.uid), {
      uid: user.uid,
      email,
      name,
      name_lower: name.toLowerCase(),
      username: name.toLowerCase().replace(/\W+/g, ""),
      username_lower: name.toLowerCase().replace(/\W+/g, ""),
      isArtist,
      artistName: isArtist ? name : "",
      artistName_lower: isArtist ? name.toLowerCase() : "",
      genre: isArtist ? "Pop" : "",
      pushEnabled: true,
      allowsBookingRequests,
      createdAt: serverTimestamp(),
      affiliateCode: null,
    });
    return new Person({ email, password, uid: user.uid }, db);
  }

  static listener(name: string): Promise<Person> {
    return Person.create({ name, isArtist: false });
  }

  static artist(name: string, options: { allowsBookingRequests?: boolean } = {}) {
    return Person.create({ name, isArtist: true, ...options });
  }

  get uid(): string {
    return this.account.uid;
  }

  /** A document's fields, or undefined when it does not exist. */
  async read(...path: [string, ...string[]]): Promise<DocumentData | undefined> {
    const [first, ...rest] = path;
    return (await getDoc(doc(this.db, first, ...rest))).data();
  }

  /** Every document of a collection, with its id. */
  async list(...path: [string, ...string[]]): Promise<{ id: string; data: DocumentData }[]> {
    const [first, ...rest] = path;
    const snapshot = await getDocs(collection(this.db, first, ...rest));
    return snapshot.docs.map((entry) => ({ id: entry.id, data: entry.data() ?? {} }));
  }

  /** The id of the library the service makes for every new user record. */
  async libraryID(): Promise<string> {
    await expect.poll(async () => (await this.read("users", this.uid))?.["libraryID"]).toBeTruthy();
    return String((await this.read("users", this.uid))?.["libraryID"]);
  }
}
