import { vi } from "vitest";

/**
 * jsdom's Blob and File are not Node's, and Node's fetch cannot send them; a browser sends its
 * own Blobs as they are. This hands fetch their bytes instead, so that uploads of picked files
 * reach the real server from a component test.
 */
export function sendBlobBodiesAsBytes(): void {
  const original = globalThis.fetch;
  vi.spyOn(globalThis, "fetch").mockImplementation(async (input, init) => {
    const body = init?.body;
    if (body instanceof Blob) return original(input, { ...init, body: await body.arrayBuffer() });
    return original(input, init);
  });
}
