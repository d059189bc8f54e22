import { LyravineError } from "./errors.js";
import {
  type FullMetadata,
  metadataOf,
  objectRoute,
  type StorageReference,
  type WireObject,
} from "./files.js";
import { kUploadChunkBytes, UploadTask } from "./upload_task.js";

export type UploadData = Blob | Uint8Array | ArrayBuffer;

export interface UploadMetadata {
  contentType?: string;
}

export interface UploadResult {
  metadata: FullMetadata;
  ref: StorageReference;
}

const kDefaultContentType = "application/octet-stream";

function blobOf(data: UploadData): Blob {
  if (data instanceof Blob) return data;
  if (data instanceof ArrayBuffer) return new Blob([data]);
  if (data instanceof Uint8Array) return new Blob([new Uint8Array(data)]);
  throw new LyravineError(
    "invalid-argument",
    "upload data must be a Blob, Uint8Array or ArrayBuffer",
  );
}

function contentTypeOf(blob: Blob, metadata: UploadMetadata | undefined): string {
  return metadata?.contentType || blob.type || kDefaultContentType;
}

/**
 * Uploads in chunks with progress, pause, resume and cancel; the task survives dropped
 * connections by going on from what the service holds.
 */
export function uploadBytesResumable(
  reference: StorageReference,
  data: UploadData,
  metadata?: UploadMetadata,
): UploadTask {
  const blob = blobOf(data);
  return new UploadTask(reference, blob, contentTypeOf(blob, metadata));
}

/** Uploads in one request; data larger than one chunk goes through a resumable session. */
export async function uploadBytes(
  reference: StorageReference,
  data: UploadData,
  metadata?: UploadMetadata,
): Promise<UploadResult> {
  const blob = blobOf(data);
  const contentType = contentTypeOf(blob, metadata);
  if (blob.size > kUploadChunkBytes) {
    const snapshot = await new UploadTask(reference, blob, contentType);
    return { metadata: snapshot.metadata as FullMetadata, ref: reference };
  }
  const wire = (await reference.storage.app.send(objectRoute(reference.fullPath), {
    method: "POST",
    headers: { "Content-Type": contentType },
    body: blob,
  })) as WireObject;
  return { metadata: metadataOf(wire), ref: reference };
}
