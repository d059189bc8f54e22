import type { UserRecord } from "../../records/user";

const kDefaultPicture = "/default-profile.png";

/** The user's picture, or the shared fallback for a user without one. */
export function pictureOf(user: Pick<UserRecord, "profileImageURL">): string {
  return user.profileImageURL || kDefaultPicture;
}
