import { vi } from "vitest";

/**
 * The writes the page commits, in the order they leave it, as "set songs/…" or "update
 * albums/…" lines. It only listens: every request still reaches the real server.
 */
export function recordCommits(): string[] {
  const commits: string[] = [];
  const original = globalThis.fetch;
  vi.spyOn(globalThis, "fetch").mockImplementation((input, init) => {
    if (String(input).endsWith("/v1/commit") && typeof init?.body === "string") {
      const { writes } = JSON.parse(init.body) as { writes: Record<string, unknown>[] };
      for (const write of writes) {
        const op = ["set", "update", "delete"].find((key) => key in write) ?? "?";
        commits.push(`${op} ${String(write[op])}`);
      }
    }
    return original(input, init);
  });
  return commits;
}
