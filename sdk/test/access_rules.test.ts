import { describe, expect, it } from "vitest";

import {
  type App,
  collection,
  createUserWithEmailAndPassword,
  doc,
  getAuth,
  getDocs,
  getDocuments,
  LyravineError,
  onSnapshot,
  type QuerySnapshot,
  setDoc,
} from "../src/index.js";

import { Inbox, type TestServer, useTestServer } from "./server.js";

let server: TestServer;

useTestServer(
  (started) => {
    server = started;
  },
  { openRules: false },
);

let accountCount = 0;

async function signedInApp(): Promise<{ app: App; uid: string }> {
  const app = server.app();
  const email = `rules${++accountCount}@example.org`;
  const { user } = await createUserWithEmailAndPassword(getAuth(app), email, "secret-1");
  return { app, uid: user.uid };
}

function notificationsOf(app: App, uid: string) {
  return collection(getDocuments(app), "users", uid, "notifications");
}

/** Two accounts; the stranger files an (empty) notification group with the owner. */
async function ownerAndStranger(): Promise<{ owner: App; stranger: App; uid: string }> {
  const { app: owner, uid } = await signedInApp();
  const { app: stranger } = await signedInApp();
  await setDoc(doc(notificationsOf(stranger, uid), "1"), {});
  return { owner, stranger, uid };
}

describe("access rules through the SDK", () => {
  it("lets only the owner read their notifications", async () => {
    const { owner, stranger, uid } = await ownerAndStranger();
    expect((await getDocs(notificationsOf(owner, uid))).size).toBe(1);
    for (const app of [server.app(), stranger]) {
      const error = await getDocs(notificationsOf(app, uid)).catch((e: unknown) => e);
      expect(error).toBeInstanceOf(LyravineError);
      expect((error as LyravineError).code).toBe("permission-denied");
    }
  });

  it("listens as the signed-in user", async () => {
    const { owner, stranger, uid } = await ownerAndStranger();
    const snapshots = new Inbox<QuerySnapshot>();
    const errors = new Inbox<LyravineError>();
    const stopOwner = onSnapshot(notificationsOf(owner, uid), snapshots.push, errors.push);
    expect((await snapshots.next()).size).toBe(1);
    onSnapshot(notificationsOf(stranger, uid), snapshots.push, errors.push);
    expect((await errors.next()).code).toBe("permission-denied");
    stopOwner();
  });
});
