import type { KeyValueStore } from "./app.js";

/** The account facts the service reports with every session. */
export interface UserInfo {
  uid: string;
  email: string;
  emailVerified: boolean;
}

/** A session as the service answers it. */
export interface WireSession {
  idToken: string;
  refreshToken: string;
  expiresIn: number;
  user: UserInfo;
}

/** A session as the app keeps it: the ID token's expiry as a time, so it survives a reload. */
export interface StoredSession {
  idToken: string;
  refreshToken: string;
  /** Milliseconds since the epoch. */
  expiresAt: number;
  user: UserInfo;
}

export function storedSessionOf(wire: WireSession, now = Date.now()): StoredSession {
  return {
    idToken: wire.idToken,
    refreshToken: wire.refreshToken,
    expiresAt: now + wire.expiresIn * 1000,
    user: { uid: wire.user.uid, email: wire.user.email, emailVerified: wire.user.emailVerified },
  };
}

function isUserInfo(value: unknown): value is UserInfo {
  const user = value as Partial<UserInfo> | null;
  return (
    typeof user === "object" &&
    user !== null &&
    typeof user.uid === "string" &&
    typeof user.email === "string" &&
    typeof user.emailVerified === "boolean"
  );
}

function isStoredSession(value: unknown): value is StoredSession {
  const session = value as Partial<StoredSession> | null;
  return (
    typeof session === "object" &&
    session !== null &&
    typeof session.idToken === "string" &&
    typeof session.refreshToken === "string" &&
    typeof session.expiresAt === "number" &&
    isUserInfo(session.user)
  );
}

/** Keeps one app's session under a key of its own, so apps of several services can share a store. */
export class SessionStore {
  private readonly key: string;

  constructor(
    private readonly store: KeyValueStore,
    serviceUrl: string,
  ) {
    this.key = `lyravine/session/${serviceUrl}`;
  }

  /** The kept session; anything unreadable counts as none, since it cannot be used anyway. */
  read(): StoredSession | undefined {
    try {
      const text = this.store.getItem(this.key);
      const parsed: unknown = text === null ? undefined : JSON.parse(text);
      return isStoredSession(parsed) ? parsed : undefined;
    } catch {
      return undefined;
    }
  }

  write(session: StoredSession | undefined): void {
    if (session) {
      this.store.setItem(this.key, JSON.stringify(session));
    } else {
      this.store.removeItem(this.key);
    }
  }
}
