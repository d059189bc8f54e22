import { type DocumentData, encodeMap, encodeValue } from "./codec.js";
import { LyravineError } from "./errors.js";
import { quoteSegment } from "./field_path.js";
import { FieldValue } from "./field_value.js";
import type { DocumentReference } from "./references.js";

export type SetOptions = { merge: true } | { mergeFields: string[] };

/** One write in the form of `/v1/commit`. */
export type WireWrite = Record<string, unknown>;

type Transform = Record<string, unknown>;

function isMap(value: unknown): value is Record<string, unknown> {
  if (typeof value !== "object" || value === null) return false;
  const prototype: unknown = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null;
}

function transformOf(field: string, value: FieldValue): Transform {
  const entries = Object.entries(value.transform).map(([key, operand]) => [
    key,
    typeof operand === "boolean" ? operand : encodeValue(operand),
  ]);
  return { field, ...Object.fromEntries(entries) };
}

/**
 * Separates sentinels from plain data: each becomes a transform at its field path, and maps
 * left empty only by that removal are dropped, so that the write does not set a field that
 * one of its transforms touches.
 */
function splitSentinels(data: Record<string, unknown>, prefix: string, out: Transform[]) {
  const fields: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(data)) {
    const path = prefix === "" ? quoteSegment(key) : `${prefix}.${quoteSegment(key)}`;
    if (value === undefined) continue;
    if (value instanceof FieldValue) {
      out.push(transformOf(path, value));
    } else if (isMap(value) && Object.keys(value).length > 0) {
      const inner = splitSentinels(value, path, out);
      if (Object.keys(inner).length > 0) fields[key] = inner;
    } else {
      fields[key] = value;
    }
  }
  return fields;
}

function withTransforms(write: WireWrite, transforms: Transform[]): WireWrite {
  return transforms.length > 0 ? { ...write, transforms } : write;
}

export function setWrite(
  ref: DocumentReference,
  data: DocumentData,
  options?: SetOptions,
): WireWrite {
  const transforms: Transform[] = [];
  const fields = splitSentinels(data, "", transforms);
  const write: WireWrite = { set: ref.path, fields: encodeMap(fields) };
  if (options && "merge" in options && options.merge) write["merge"] = true;
  if (options && "mergeFields" in options) {
    const transformed = new Set(transforms.map((t) => t["field"]));
    write["merge"] = options.mergeFields.filter((field) => !transformed.has(field));
    const kept = transforms.filter((t) => options.mergeFields.includes(t["field"] as string));
    return withTransforms(write, kept);
  }
  if (!write["merge"] && transforms.some((t) => t["delete"] === true)) {
    throw new LyravineError("invalid-argument", "deleteField() needs set with merge, or update");
  }
  return withTransforms(write, transforms);
}

/** Accepts either a map of field paths or alternating field paths and values. */
export function updateWrite(ref: DocumentReference, first: unknown, rest: unknown[]): WireWrite {
  let updates: Record<string, unknown>;
  if (typeof first === "string") {
    updates = { [first]: rest[0] };
    for (let i = 1; i + 1 < rest.length; i += 2) updates[String(rest[i])] = rest[i + 1];
  } else if (isMap(first)) {
    updates = first;
  } else {
    throw new LyravineError("invalid-argument", "update takes a map or field/value pairs");
  }
  const transforms: Transform[] = [];
  const fields: Record<string, unknown> = {};
  for (const [path, value] of Object.entries(updates)) {
    if (value instanceof FieldValue) {
      transforms.push(transformOf(path, value));
    } else if (isMap(value) && Object.keys(value).length > 0) {
      const inner = splitSentinels(value, path, transforms);
      if (Object.keys(inner).length > 0) fields[path] = inner;
    } else if (value !== undefined) {
      fields[path] = value;
    }
  }
  return withTransforms({ update: ref.path, fields: encodeMap(fields) }, transforms);
}

export function deleteWrite(ref: DocumentReference): WireWrite {
  return { delete: ref.path };
}
