import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import {
  type Auth,
  createApp,
  createUserWithEmailAndPassword,
  type Documents,
  getAuth,
  getDocuments,
  signInWithEmailAndPassword,
} from "@lyravine/sdk";
import { type RunningServer, startServer } from "@lyravine/test-support";

import { Operator } from "../../../../test/server";

// An artist and many premium fans, each with a connection of their own, on a server of the test
// file's own. The service throttles sign-ups per client address, so it believes the local proxy
// address and each person signs up from an address of their own. Support records are written
// only by the service, so the operator writes them while the server is stopped.

const kPassword = "hub-pass";

export interface Person {
  uid: string;
  email: string;
  address: string;
  db: Documents;
  auth: Auth;
}

function fetchFrom(address: string): typeof globalThis.fetch {
  return (input, init = {}) =>
    globalThis.fetch(input, {
      ...init,
      headers: { ...(init.headers as Record<string, string>), "X-Forwarded-For": address },
    });
}

export class PremiumHub {
  private constructor(
    private running: RunningServer,
    private readonly dataDir: string,
    readonly artist: Person,
    readonly fans: Person[],
  ) {}

  /**
   * Starts a server with an artist and `fanCount` premium fans of theirs, all signed in; `seed`
   * writes further records with service rights.
   */
  static async start(
    fanCount: number,
    seed?: (operator: Operator, artistId: string) => void,
  ): Promise<PremiumHub> {
    const dataDir = mkdtempSync(join(tmpdir(), "lyravine-client-hub-"));
    const args = ["--trusted-proxy", "127.0.0.1", "--password-hash-memory-mib", "8"];
    const first = await startServer({ dataDir, args });
    const signUps = Array.from({ length: fanCount + 1 }, async (_, n) => {
      const email = `hub-${n}@t.lv`;
      const address = `10.77.${n >> 8}.${n & 255}`;
      const app = createApp({ serviceUrl: first.url, fetch: fetchFrom(address) });
      const auth = getAuth(app);
      const { user } = await createUserWithEmailAndPassword(auth, email, kPassword);
      return { uid: user.uid, email, address, db: getDocuments(app), auth };
    });
    const [artist, ...fans] = await Promise.all(signUps);
    if (!artist) throw new Error("no artist signed up");
    await first.stop();
    const operator = new Operator(dataDir);
    for (const fan of fans) {
      operator.setDoc(`users/${artist.uid}/fans/${fan.uid}`, {
        tier: "premium",
        became_at: { $timestamp: 1_000_000 },
      });
    }
    seed?.(operator, artist.uid);
    const running = await startServer({ dataDir, args, listen: `127.0.0.1:${first.port}` });
    return new PremiumHub(running, dataDir, artist, fans);
  }

  get url(): string {
    return this.running.url;
  }

  /** Signs `person` in on `auth`, a connection made elsewhere (the page's own). */
  async signIn(auth: Auth, person: Person): Promise<void> {
    await signInWithEmailAndPassword(auth, person.email, kPassword);
  }

  fan(index: number): Person {
    const found = this.fans[index];
    if (!found) throw new Error(`no fan ${index}`);
    return found;
  }

  /** A second connection of `person`, as from another window or device. */
  async secondPlace(person: Person): Promise<Documents> {
    const app = createApp({ serviceUrl: this.running.url, fetch: fetchFrom(person.address) });
    await signInWithEmailAndPassword(getAuth(app), person.email, kPassword);
    return getDocuments(app);
  }

  async stop(): Promise<void> {
    await this.running.stop();
    rmSync(this.dataDir, { recursive: true, force: true });
  }
}
