const kPlainSegment = /^[^.`\\]+$/;

/** Quotes one literal field name so that a dotted field path names exactly it. */
export function quoteSegment(segment: string): string {
  if (kPlainSegment.test(segment)) return segment;
  return "`" + segment.replace(/[`\\]/g, (c) => "\\" + c) + "`";
}

/** Joins literal field names into a dotted field path. */
export function joinSegments(segments: readonly string[]): string {
  return segments.map(quoteSegment).join(".");
}

/** Splits a dotted field path into its literal names, undoing backtick quoting. */
export function splitFieldPath(path: string): string[] {
  const segments: string[] = [];
  let current = "";
  let quoted = false;
  for (let i = 0; i < path.length; i++) {
    const c = path.charAt(i);
    if (quoted && c === "\\") {
      current += path.charAt(++i);
    } else if (c === "`") {
      quoted = !quoted;
    } else if (c === "." && !quoted) {
      segments.push(current);
      current = "";
    } else {
      current += c;
    }
  }
  segments.push(current);
  return segments;
}

/** Reads the value at a dotted field path of decoded data, or undefined when absent. */
export function valueAt(data: Record<string, unknown>, path: string): unknown {
  let current: unknown = data;
  for (const segment of splitFieldPath(path)) {
    if (typeof current !== "object" || current === null || Array.isArray(current)) return undefined;
    current = (current as Record<string, unknown>)[segment];
  }
  return current;
}
