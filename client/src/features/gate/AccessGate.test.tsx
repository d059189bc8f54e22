import { createHash } from "node:crypto";

import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";

import { AccessGate } from "./AccessGate";

const kSalt = "0f1e2d3c";
const kPassword = "Gate1234";

beforeEach(() => {
  vi.stubEnv("VITE_GATE_PASSWORD_SALT", kSalt);
  vi.stubEnv(
    "VITE_GATE_PASSWORD_SHA256",
    createHash("sha256")
      .update(kSalt + kPassword)
      .digest("hex"),
  );
});

async function enter(password: string) {
  const user = userEvent.setup();
  await user.type(screen.getByPlaceholderText("Enter Password"), password);
  await user.click(screen.getByRole("button", { name: "Unlock" }));
}

describe("AccessGate", () => {
  it("refuses a wrong password, keeps the entry and grants nothing", async () => {
    const onUnlock = vi.fn();
    render(<AccessGate onUnlock={onUnlock} />);
    expect(screen.getByRole("heading", { name: "Password protected" })).toBeTruthy();

    await enter("Gate12345");

    expect(await screen.findByText("❌ Wrong Password")).toBeTruthy();
    expect(screen.getByPlaceholderText<HTMLInputElement>("Enter Password").value).toBe("Gate12345");
    expect(onUnlock).not.toHaveBeenCalled();
    expect(sessionStorage.getItem("access_granted")).toBeNull();
    expect(sessionStorage.getItem("access_expires")).toBeNull();
  });

  it("grants fifteen minutes for the right password, then unlocks", async () => {
    const onUnlock = vi.fn();
    render(<AccessGate onUnlock={onUnlock} />);
    const before = Date.now();

    await enter(kPassword);

    await vi.waitFor(() => expect(onUnlock).toHaveBeenCalledOnce());
    expect(sessionStorage.getItem("access_granted")).toBe("true");
    const expires = Number(sessionStorage.getItem("access_expires"));
    expect(expires).toBeGreaterThanOrEqual(before + 900_000);
    expect(expires).toBeLessThanOrEqual(Date.now() + 900_000);
    expect(screen.queryByText("❌ Wrong Password")).toBeNull();
  });
});
