import {
  collection,
  doc,
  type DocumentData,
  type Documents,
  limit,
  onSnapshot,
  orderBy,
  query,
  serverTimestamp,
  setDoc,
  type Unsubscribe,
} from "@lyravine/sdk";

import { db } from "../../backend";
import { uploadFile } from "../../services/storage";
import {
  type DiaryPost,
  diaryPostOf,
  type DiaryPostType,
  kReactionKinds,
} from "../models/diaryPost";
import { readMediaDuration } from "../utils/mediaDuration";
import { captureVideoStill } from "../utils/videoStill";
import { voiceExtensionOf } from "../utils/voiceExtension";

type OnError = (error: Error) => void;

/** The posts the hub's spotlight looks at. */
export const kSpotlightPosts = 10;

function postsOf(documents: Documents, artistId: string) {
  return collection(documents, "users", artistId, "studioDiaries");
}

function readablePosts(docs: { id: string; data: () => Record<string, unknown> | undefined }[]) {
  return docs.flatMap((entry) => {
    const post = diaryPostOf(entry.id, entry.data() ?? {});
    return post ? [post] : [];
  });
}

/**
 * The artist's posts of known kinds, newest first, now and after every change; only the newest
 * `count` stored posts when given.
 */
export function listenToPosts(
  artistId: string,
  onChange: (posts: DiaryPost[]) => void,
  onError: OnError,
  count?: number,
): Unsubscribe {
  const newestFirst = orderBy("createdAt", "desc");
  const posts =
    count === undefined
      ? query(postsOf(db, artistId), newestFirst)
      : query(postsOf(db, artistId), newestFirst, limit(count));
  return onSnapshot(posts, (snapshot) => onChange(readablePosts(snapshot.docs)), onError);
}

/** One post, now and after every change (its counts move); null while it does not exist. */
export function listenToPost(
  artistId: string,
  postId: string,
  onChange: (post: DiaryPost | null) => void,
  onError: OnError,
): Unsubscribe {
  return onSnapshot(
    doc(db, "users", artistId, "studioDiaries", postId),
    (snapshot) => {
      const data = snapshot.data();
      onChange(data ? diaryPostOf(postId, data) : null);
    },
    onError,
  );
}

/** What the artist filled in on the upload page. */
export interface DiaryDraft {
  type: DiaryPostType;
  caption: string;
  /** The text of a text post. */
  text: string;
  /** The media of any other post. */
  file: File | null;
}

/** How the page reads a video's still and a file's length; the device's own by default. */
export interface MediaReaders {
  still: (video: Blob) => Promise<Blob | null>;
  duration: (file: Blob, kind: "audio" | "video") => Promise<number | null>;
}

const kDeviceReaders: MediaReaders = { still: captureVideoStill, duration: readMediaDuration };

function mediaPath(artistId: string, object: string): string {
  return `studioDiaries/${artistId}/${object}`;
}

/** Uploads the draft's media and answers the post fields that depend on its kind. */
async function mediaFields(
  artistId: string,
  postId: string,
  draft: DiaryDraft,
  readers: MediaReaders,
): Promise<DocumentData> {
  if (draft.type === "text") return { text: draft.text };
  const file = draft.file;
  if (!file) throw new Error("No file chosen");
  switch (draft.type) {
    case "image":
      return {
        mediaURL: await uploadFile(
          file,
          mediaPath(artistId, `${postId}.jpg`),
          file.type || "image/jpeg",
        ),
      };
    case "video": {
      const mediaURL = await uploadFile(
        file,
        mediaPath(artistId, `${postId}.mp4`),
        file.type || "video/mp4",
      );
      const still = await readers.still(file);
      const thumbURL = still
        ? await uploadFile(still, mediaPath(artistId, `${postId}_thumb.jpg`), "image/jpeg")
        : null;
      return { mediaURL, thumbURL, duration: await readers.duration(file, "video") };
    }
    case "voice": {
      const object = `${postId}.${voiceExtensionOf(file.name)}`;
      const mimeType = file.type || "audio/m4a";
      const mediaURL = await uploadFile(file, mediaPath(artistId, object), mimeType);
      return { mediaURL, duration: await readers.duration(file, "audio"), mimeType };
    }
  }
}

/**
 * Publishes a post: its media first, then the post whole, every reaction count at 0. Files
 * already uploaded stay when a later step fails. Answers the post's id.
 */
export async function publishPost(
  artistId: string,
  draft: DiaryDraft,
  readers: MediaReaders = kDeviceReaders,
): Promise<string> {
  const postId = crypto.randomUUID();
  const fields = await mediaFields(artistId, postId, draft, readers);
  await setDoc(doc(db, "users", artistId, "studioDiaries", postId), {
    type: draft.type,
    createdAt: serverTimestamp(),
    authorId: artistId,
    caption: draft.caption,
    ...fields,
    reactionCounts: Object.fromEntries(kReactionKinds.map((kind) => [kind, 0])),
  });
  return postId;
}
