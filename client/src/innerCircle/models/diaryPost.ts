import { Timestamp } from "@lyravine/sdk";

/** The reaction kinds, in display order; no other kind is accepted. */
export const kReactionKinds = ["🔥", "🎧", "🖤", "✨"] as const;
export type ReactionKind = (typeof kReactionKinds)[number];

export type DiaryPostType = "text" | "image" | "video" | "voice";
const kPostTypes: readonly string[] = ["text", "image", "video", "voice"];

/** A studio diary post as views show it: `users/{artistId}/studioDiaries/{postId}`. */
export interface DiaryPost {
  id: string;
  type: DiaryPostType;
  /** Publication time; null while the service has not stamped it or when it is missing. */
  createdAt: Timestamp | null;
  authorId: string;
  caption: string;
  text: string;
  mediaURL: string;
  thumbURL: string | null;
  duration: number | null;
  mimeType: string;
  reactionCounts: Record<ReactionKind, number>;
}

export function isReactionKind(value: unknown): value is ReactionKind {
  return typeof value === "string" && (kReactionKinds as readonly string[]).includes(value);
}

function textOf(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function countsOf(value: unknown): Record<ReactionKind, number> {
  const stored =
    typeof value === "object" && value !== null ? (value as Record<string, unknown>) : {};
  const counts = {} as Record<ReactionKind, number>;
  for (const kind of kReactionKinds) {
    const count = stored[kind];
    counts[kind] = typeof count === "number" && Number.isFinite(count) ? count : 0;
  }
  return counts;
}

/** A stored post for display; null for a kind this client does not know, which stays hidden. */
export function diaryPostOf(id: string, data: Record<string, unknown>): DiaryPost | null {
  const type = data["type"];
  if (typeof type !== "string" || !kPostTypes.includes(type)) return null;
  const duration = data["duration"];
  const thumbURL = data["thumbURL"];
  return {
    id,
    type: type as DiaryPostType,
    createdAt: data["createdAt"] instanceof Timestamp ? data["createdAt"] : null,
    authorId: textOf(data["authorId"]),
    caption: textOf(data["caption"]),
    text: textOf(data["text"]),
    mediaURL: textOf(data["mediaURL"]),
    thumbURL: typeof thumbURL === "string" && thumbURL !== "" ? thumbURL : null,
    duration: typeof duration === "number" && Number.isFinite(duration) ? duration : null,
    mimeType: textOf(data["mimeType"]),
    reactionCounts: countsOf(data["reactionCounts"]),
  };
}

/** The kinds a stored reaction record has on, in display order; anything else is dropped. */
export function selectedKindsOf(value: unknown): ReactionKind[] {
  if (!Array.isArray(value)) return [];
  return kReactionKinds.filter((kind) => value.includes(kind));
}

/** What a tap on `kind` does to a selection: the new selection and the count's step. */
export interface ReactionChange {
  selected: ReactionKind[];
  step: 1 | -1;
}

/** A tap turns `kind` off when the selection holds it and on otherwise. */
export function reactionAfterTap(
  selected: readonly ReactionKind[],
  kind: ReactionKind,
): ReactionChange {
  if (selected.includes(kind)) {
    return { selected: selected.filter((held) => held !== kind), step: -1 };
  }
  return {
    selected: kReactionKinds.filter((held) => held === kind || selected.includes(held)),
    step: 1,
  };
}

/** The media posts (pictures and videos) among `posts`, in their order. */
export function mediaPostsOf(posts: readonly DiaryPost[]): DiaryPost[] {
  return posts.filter((post) => post.type === "image" || post.type === "video");
}

/** The picture a media post shows in the spotlight: the image itself, or the video's still. */
export function pictureOf(post: DiaryPost): string | null {
  if (post.type === "image") return post.mediaURL || null;
  return post.thumbURL;
}
