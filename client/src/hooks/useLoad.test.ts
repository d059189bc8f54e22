import { act, renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";

import { useLoad } from "./useLoad";

/** Loads that answer only when the test lets them, one per key. */
function heldLoads() {
  const answers = new Map<string, (value: string) => void>();
  const load = (key: string) => () =>
    new Promise<string>((done) => {
      answers.set(key, done);
    });
  const answer = async (key: string) => {
    await act(async () => answers.get(key)?.(`value of ${key}`));
  };
  return { load, answer, started: () => [...answers.keys()] };
}

describe("useLoad", () => {
  it("drops an answer for a key the view has left and keeps the current key's", async () => {
    const loads = heldLoads();
    const arrived = vi.fn();
    const { result, rerender } = renderHook(
      ({ key }: { key: string | null }) => useLoad(key, loads.load(key ?? ""), arrived),
      { initialProps: { key: "a" as string | null } },
    );
    rerender({ key: "b" });
    await loads.answer("a");
    expect(result.current[0]).toBeUndefined();
    await loads.answer("b");
    expect(result.current[0]).toBe("value of b");
    expect(arrived.mock.calls).toEqual([["value of b"]]);

    rerender({ key: null });
    expect(result.current[0]).toBeUndefined();
    expect(loads.started()).toEqual(["a", "b"]);
  });

  it("changes the shown answer in place until the key changes", async () => {
    const loads = heldLoads();
    const { result, rerender } = renderHook(({ key }) => useLoad(key, loads.load(key)), {
      initialProps: { key: "a" },
    });
    await loads.answer("a");
    act(() => result.current[1]((value) => value.toUpperCase()));
    expect(result.current[0]).toBe("VALUE OF A");
    rerender({ key: "b" });
    expect(result.current[0]).toBeUndefined();
  });

  it("drops an answer that arrives after the view closed", async () => {
    const loads = heldLoads();
    const arrived = vi.fn();
    const { unmount } = renderHook(() => useLoad("a", loads.load("a"), arrived));
    unmount();
    await loads.answer("a");
    expect(arrived).not.toHaveBeenCalled();
  });
});
