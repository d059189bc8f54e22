import type { App } from "./app.js";
import { errorFromBody, LyravineError } from "./errors.js";

/** The files service of one app. */
export class FileStorage {
  constructor(readonly app: App) {}
}

/** Answers the files service of the app, one per app. */
export function getStorage(app: App): FileStorage {
  return app.component("files", () => new FileStorage(app));
}

/** An object's place; one made from a download address also carries that address. */
export class StorageReference {
  constructor(
    readonly storage: FileStorage,
    readonly fullPath: string,
    readonly downloadUrl?: string,
  ) {}

  get name(): string {
    return this.fullPath.slice(this.fullPath.lastIndexOf("/") + 1);
  }

  get parent(): StorageReference | null {
    if (this.fullPath === "") return null;
    const end = Math.max(0, this.fullPath.lastIndexOf("/"));
    return new StorageReference(this.storage, this.fullPath.slice(0, end));
  }

  toString(): string {
    return `${this.storage.app.serviceUrl}/${this.fullPath}`;
  }
}

/** An object as the service describes it. */
export interface FullMetadata {
  fullPath: string;
  name: string;
  contentType: string;
  size: number;
  sha256: string;
  uploader: string;
  timeCreated: string;
  downloadUrl: string;
}

export interface WireObject {
  path: string;
  contentType: string;
  size: number;
  sha256: string;
  uploader: string;
  timeCreated: string;
  downloadUrl: string;
}

export function metadataOf(wire: WireObject): FullMetadata {
  return {
    fullPath: wire.path,
    name: wire.path.slice(wire.path.lastIndexOf("/") + 1),
    contentType: wire.contentType,
    size: wire.size,
    sha256: wire.sha256,
    uploader: wire.uploader,
    timeCreated: wire.timeCreated,
    downloadUrl: wire.downloadUrl,
  };
}

const kObjectsRoute = "/files/v1/o/";

/** The route of an object: its whole path is one percent-encoded segment. */
export function objectRoute(path: string): string {
  return kObjectsRoute + encodeURIComponent(path);
}

function isAddress(text: string): boolean {
  return /^https?:\/\//i.test(text);
}

/** Whether `text` is a download address made by this service: "…/files/v1/o/<path>?token=…". */
export function isDownloadURL(text: string): boolean {
  if (!isAddress(text)) return false;
  try {
    const url = new URL(text);
    return url.pathname.startsWith(kObjectsRoute) && Boolean(url.searchParams.get("token"));
  } catch {
    return false;
  }
}

/** The object path named by a download address of this service. */
function pathOfAddress(address: string): string {
  const url = new URL(address);
  if (!url.pathname.startsWith(kObjectsRoute) || !url.searchParams.get("token")) {
    throw new LyravineError("invalid-argument", `"${address}" is not a download address`);
  }
  return decodeURIComponent(url.pathname.slice(kObjectsRoute.length));
}

function joinPath(base: string, child: string): string {
  const parts = [...base.split("/"), ...child.split("/")].filter((part) => part !== "");
  return parts.join("/");
}

/**
 * A reference to an object: by path from the root or from another reference, or by a download
 * address made by this service (which then also reads without signing in).
 */
export function ref(parent: FileStorage | StorageReference, pathOrUrl = ""): StorageReference {
  if (parent instanceof StorageReference) {
    return new StorageReference(parent.storage, joinPath(parent.fullPath, pathOrUrl));
  }
  if (isAddress(pathOrUrl)) {
    return new StorageReference(parent, pathOfAddress(pathOrUrl), pathOrUrl);
  }
  return new StorageReference(parent, joinPath("", pathOrUrl));
}

/** A download address of the object: the one the reference came from, or one from the service. */
export async function getDownloadURL(reference: StorageReference): Promise<string> {
  if (reference.downloadUrl) return reference.downloadUrl;
  const { url } = (await reference.storage.app.request("POST", "/files/v1/downloadUrl", {
    path: reference.fullPath,
  })) as { url: string };
  return url;
}

/**
 * A short-lived address of the object for the signed-in user, for elements that cannot send
 * credentials (`<audio>`, `<img>`): full songs and Inner Circle media open only through such an
 * address (or with the user's token). The service checks on every request that the user may
 * still read the object; the address stops working after an hour.
 */
export async function getGrantedURL(reference: StorageReference): Promise<string> {
  const { url } = (await reference.storage.app.request("POST", "/files/v1/grantUrl", {
    path: reference.fullPath,
  })) as { url: string };
  return url;
}

/** Deletes the object; only its uploader (or the owner of its folder) may. */
export async function deleteObject(reference: StorageReference): Promise<void> {
  await reference.storage.app.request("POST", "/files/v1/delete", { path: reference.fullPath });
}

/** The object's bytes; `maxDownloadSizeBytes` reads only that many from its start. */
export async function getBytes(
  reference: StorageReference,
  maxDownloadSizeBytes?: number,
): Promise<ArrayBuffer> {
  if (maxDownloadSizeBytes !== undefined && maxDownloadSizeBytes <= 0) return new ArrayBuffer(0);
  const url = await getDownloadURL(reference);
  const { app } = reference.storage;
  // The user's token opens what needs more than the address (a supported artist's songs); it
  // goes only to this service, never to the host of an address some record holds.
  const ownService = new URL(url).origin === new URL(app.serviceUrl).origin;
  const headers: Record<string, string> = ownService ? await app.authorization() : {};
  if (maxDownloadSizeBytes !== undefined) headers["Range"] = `bytes=0-${maxDownloadSizeBytes - 1}`;
  let response: Response;
  try {
    response = await app.fetch(url, { headers });
    if (response.ok) return await response.arrayBuffer();
  } catch (cause) {
    throw new LyravineError("unavailable", `cannot download ${url}: ${String(cause)}`);
  }
  // An empty object has no first byte to read, which the service answers as a bad range.
  if (response.status === 416 && maxDownloadSizeBytes !== undefined) return new ArrayBuffer(0);
  throw errorFromBody(response.status, await response.json().catch(() => undefined));
}
