import { type Auth, type User, type UserCredential } from "./accounts.js";
import { LyravineError } from "./errors.js";
import type { UserInfo, WireSession } from "./session_store.js";

/** An e-mail address with its password, to confirm who is at the keyboard. */
export interface AuthCredential {
  providerId: "password";
  email: string;
  password: string;
}

export const EmailAuthProvider = {
  PROVIDER_ID: "password",
  credential(email: string, password: string): AuthCredential {
    return { providerId: "password", email, password };
  },
} as const;

/** Creates an account and signs in as it. */
export async function createUserWithEmailAndPassword(
  auth: Auth,
  email: string,
  password: string,
): Promise<UserCredential> {
  const wire = (await auth.call("signUp", { email, password })) as WireSession;
  return { user: auth.begin(wire) };
}

export async function signInWithEmailAndPassword(
  auth: Auth,
  email: string,
  password: string,
): Promise<UserCredential> {
  const wire = (await auth.call("signIn", { email, password })) as WireSession;
  return { user: auth.begin(wire) };
}

/**
 * Signs out here at once, then revokes the session on the service; when the service cannot be
 * reached the sign-out still holds on this side.
 */
export async function signOut(auth: Auth): Promise<void> {
  const ended = auth.end();
  if (!ended) return;
  try {
    await auth.call("signOut", { refreshToken: ended.refreshToken });
  } catch (error) {
    if (!(error instanceof LyravineError && error.code === "unavailable")) throw error;
  }
}

/** Runs a signed-in operation as `user`; a session answer becomes the new session. */
async function actAs(user: User, operation: string, body: object): Promise<unknown> {
  user.auth.checkCurrent(user);
  return user.auth.call(operation, body, await user.getIdToken());
}

/** Deletes the account and signs out; needs a recent sign-in. */
export async function deleteUser(user: User): Promise<void> {
  await actAs(user, "deleteAccount", {});
  user.auth.end();
}

/** Changes the account's e-mail address; needs a recent sign-in. */
export async function updateEmail(user: User, email: string): Promise<void> {
  user.auth.begin((await actAs(user, "changeEmail", { email })) as WireSession);
}

/** Changes the password, which signs out every other session of the account. */
export async function updatePassword(user: User, password: string): Promise<void> {
  user.auth.begin((await actAs(user, "changePassword", { password })) as WireSession);
}

/** Mails a verification code to the account's address. */
export async function sendEmailVerification(user: User): Promise<void> {
  await actAs(user, "sendVerification", {});
}

/** Marks an address verified with the code mailed by `sendEmailVerification`. */
export async function applyActionCode(auth: Auth, code: string): Promise<void> {
  const { user } = (await auth.call("verifyEmail", { code })) as { user: UserInfo };
  auth.updateUser(user);
}

/** Reads the account's facts (a verified address, say) again from the service. */
export async function reload(user: User): Promise<void> {
  const { user: info } = (await actAs(user, "getAccount", {})) as { user: UserInfo };
  user.auth.updateUser(info);
}

/** Confirms the password again, which makes the sign-in recent for the sensitive operations. */
export async function reauthenticateWithCredential(
  user: User,
  credential: AuthCredential,
): Promise<UserCredential> {
  if (credential.email.toLowerCase() !== user.email.toLowerCase()) {
    throw new LyravineError("auth/user-mismatch", "the credential is for another account");
  }
  const wire = (await actAs(user, "reauthenticate", {
    password: credential.password,
  })) as WireSession;
  return { user: user.auth.begin(wire) };
}
