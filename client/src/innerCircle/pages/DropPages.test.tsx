import {
  collection,
  deleteObject,
  doc,
  getBytes,
  getDoc,
  getDocs,
  getDownloadURL,
  ref,
  setDoc,
  signInWithEmailAndPassword,
  signOut,
  Timestamp,
  uploadBytes,
} from "@lyravine/sdk";
import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { WebSocket } from "ws";

import { sendBlobBodiesAsBytes } from "../../../test/blobBodies";
import { kCleanPicture } from "../../../test/pictures";
import { RouteShown } from "../../../test/RouteShown";
import { SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";

const kPassword = "drop-pages-pass";
const kPeople = ["artist", "full", "taken", "premium"] as const;
type Person = (typeof kPeople)[number];
const kTakenId = "00000000-0000-4000-8000-000000000001";
const kOldLinkId = "00000000-0000-4000-8000-000000000002";

let server: SeededServer;
let backend: typeof Backend;
let auth: typeof AuthContext;
let DropUploadPage: ComponentType;
let DropDetailPage: ComponentType;
const uids = {} as Record<Person, string>;

const emailOf = (person: Person) => `drops-${person}@test.lyravine`;

/** A PNG picture told apart from the others by a trailing byte. */
function picture(n: number): File {
  return new File([new Uint8Array([...kCleanPicture, n])], `p${n}.png`, { type: "image/png" });
}

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    for (const person of kPeople) uids[person] = operator.addUser(emailOf(person), kPassword);
    for (const artist of [uids.artist, uids.full, uids.taken]) {
      operator.setDoc(`users/${artist}`, { uid: artist, name: "Nova", isArtist: true });
      operator.setDoc(`users/${artist}/fans/${uids.premium}`, { tier: "premium" });
    }
    // Every drop document counts towards the limit, the inactive one too.
    for (const n of [1, 2, 3, 4]) {
      operator.setDoc(`users/${uids.full}/premiumDrops/d${n}`, {
        id: `d${n}`,
        title: `Drop ${n}`,
        imageURLs: ["https://pictures.test/a.jpg"],
        price: 1,
        isActive: n !== 4,
        ownerUID: uids.full,
      });
    }
    // Stored before the service refused such links; the page must still not open it.
    operator.setDoc(`users/${uids.taken}/premiumDrops/${kOldLinkId}`, {
      id: kOldLinkId,
      title: "Old",
      imageURLs: ["https://pictures.test/a.jpg"],
      price: 1,
      orderLink: "javascript:alert(1)",
      isActive: true,
      ownerUID: uids.taken,
    });
    // A drop is never overwritten, so a new drop that draws this id is refused.
    operator.setDoc(`users/${uids.taken}/premiumDrops/${kTakenId}`, {
      id: kTakenId,
      title: "First",
      imageURLs: ["https://pictures.test/a.jpg"],
      price: 1,
      isActive: true,
      ownerUID: uids.taken,
    });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  vi.stubGlobal("WebSocket", WebSocket);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  ({ default: DropUploadPage } = await import("./DropUploadPage"));
  ({ default: DropDetailPage } = await import("./DropDetailPage"));
});

afterEach(async () => {
  vi.restoreAllMocks();
  await signOut(backend.auth);
});

afterAll(async () => {
  await server.stop();
});

function signIn(person: Person) {
  return signInWithEmailAndPassword(backend.auth, emailOf(person), kPassword);
}

function renderAt(path: string) {
  render(
    <auth.AuthProvider>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route path="/inner-circle/:artistId/drops/upload" element={<DropUploadPage />} />
          <Route path="/inner-circle/:artistId/drops/:dropId" element={<DropDetailPage />} />
          <Route path="*" element={<RouteShown />} />
        </Routes>
      </MemoryRouter>
    </auth.AuthProvider>,
  );
}

/** The requests the page sends, by path. */
function recordRequests(): string[] {
  const paths: string[] = [];
  const original = globalThis.fetch;
  vi.spyOn(globalThis, "fetch").mockImplementation(async (input, init) => {
    paths.push(new URL(String(input instanceof Request ? input.url : input)).pathname);
    const body = init?.body;
    if (body instanceof Blob) return original(input, { ...init, body: await body.arrayBuffer() });
    return original(input, init);
  });
  return paths;
}

/** A request path, with every object upload written as "upload". */
function kindOf(path: string): string {
  return path.startsWith("/files/v1/o/") ? "upload" : path;
}

async function fillForm(fields: Record<string, string>, pictures: File[]) {
  const user = userEvent.setup();
  for (const [label, value] of Object.entries(fields)) {
    await user.clear(screen.getByLabelText(label));
    await user.type(screen.getByLabelText(label), value);
  }
  fireEvent.change(screen.getByLabelText("Images"), { target: { files: pictures } });
  return user;
}

async function dropsOf(artist: string) {
  return (await getDocs(collection(backend.db, "users", artist, "premiumDrops"))).docs;
}

describe("DropUploadPage", () => {
  it("refuses everyone but the artist", async () => {
    await signIn("premium");
    renderAt(`/inner-circle/${uids.artist}/drops/upload`);
    expect(await screen.findByText("Not allowed.")).toBeTruthy();
  });

  it("publishes the first four of six pictures in order, then opens the drop", async () => {
    await signIn("artist");
    const requests = recordRequests();
    renderAt(`/inner-circle/${uids.artist}/drops/upload`);
    const publish = await screen.findByRole("button", { name: "Publish" });
    expect(publish).toHaveProperty("disabled", true);
    expect(screen.getByLabelText("Price (EUR)")).toHaveProperty("value", "0");
    const chosen = [1, 2, 3, 4, 5, 6].map(picture);
    const user = await fillForm({ Title: "Tour Poster" }, chosen);
    expect(publish).toHaveProperty("disabled", false);
    await user.click(publish);

    // The new drop's page shows it.
    await screen.findByRole("heading", { name: "Tour Poster" }, { timeout: 10000 });
    expect(screen.getByRole("group", { name: "Picture 1 of 4" })).toBeTruthy();
    const [id] = (await dropsOf(uids.artist)).map((entry) => entry.id);
    const stored = (
      await getDoc(doc(backend.db, "users", uids.artist, "premiumDrops", id ?? ""))
    ).data();
    expect(stored).toMatchObject({
      id,
      title: "Tour Poster",
      description: "",
      price: 0,
      orderLink: "",
      isActive: true,
      ownerUID: uids.artist,
    });
    const addresses = stored?.["imageURLs"] as string[];
    expect(addresses).toHaveLength(4);
    for (const [n, address] of addresses.entries()) {
      expect(address).toContain(encodeURIComponent(`premiumDrops/${uids.artist}/`));
      const bytes = new Uint8Array(await getBytes(ref(backend.storage, address)));
      expect(bytes.at(-1)).toBe(n + 1);
    }
    // The drop is counted before any picture leaves.
    // Counted first, then the pictures one after the other, then the drop.
    const uploads = Array.from({ length: 4 }, () => ["upload", "/files/v1/downloadUrl"]).flat();
    expect(requests.slice(0, 10).map(kindOf)).toEqual(["/v1/query", ...uploads, "/v1/commit"]);
  });

  it.each([
    ["a price that is no number", { Title: "Cap", "Price (EUR)": "abc" }],
    ["a negative price", { Title: "Cap", "Price (EUR)": "-5" }],
    ["a link that is no web address", { Title: "Cap", "Order Link": "javascript:alert(1)" }],
  ])("refuses %s before uploading", async (_, fields) => {
    await signIn("artist");
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    renderAt(`/inner-circle/${uids.artist}/drops/upload`);
    await screen.findByRole("button", { name: "Publish" });
    const user = await fillForm(fields, [picture(1)]);
    const requests = recordRequests();
    await user.click(screen.getByRole("button", { name: "Publish" }));
    expect(alert).toHaveBeenCalledTimes(1);
    expect(requests).toEqual([]);
  });

  it("refuses a fifth drop before uploading, counting inactive drops too", async () => {
    await signIn("full");
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    renderAt(`/inner-circle/${uids.full}/drops/upload`);
    await screen.findByRole("button", { name: "Publish" });
    const user = await fillForm({ Title: "One too many" }, [picture(1)]);
    const requests = recordRequests();
    await user.click(screen.getByRole("button", { name: "Publish" }));
    await vi.waitFor(() => expect(alert).toHaveBeenCalledWith("Max 4 drops allowed."));
    expect(requests).toEqual(["/v1/query"]);
    expect(await dropsOf(uids.full)).toHaveLength(4);
    expect(screen.getByRole("button", { name: "Publish" })).toHaveProperty("disabled", false);
  });

  it("deletes the pictures again when the service refuses the drop", async () => {
    await signIn("taken");
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    renderAt(`/inner-circle/${uids.taken}/drops/upload`);
    await screen.findByRole("button", { name: "Publish" });
    const user = await fillForm({ Title: "Clash" }, [picture(1), picture(2)]);
    const requests = recordRequests();
    const uuid = crypto.randomUUID.bind(crypto);
    vi.spyOn(crypto, "randomUUID")
      .mockImplementationOnce(() => kTakenId)
      .mockImplementation(uuid);
    await user.click(screen.getByRole("button", { name: "Publish" }));
    await vi.waitFor(() => expect(alert).toHaveBeenCalledTimes(1));
    expect(alert.mock.calls[0]?.[0]).toMatch(/permission/i);

    const uploaded = requests.filter((path) => kindOf(path) === "upload");
    expect(uploaded).toHaveLength(2);
    expect(requests.filter((path) => path === "/files/v1/delete")).toHaveLength(2);
    for (const path of uploaded) {
      const objectPath = decodeURIComponent(path.slice("/files/v1/o/".length));
      await expect(getBytes(ref(backend.storage, objectPath))).rejects.toThrow();
    }
    const stored = await getDoc(doc(backend.db, "users", uids.taken, "premiumDrops", kTakenId));
    expect(stored.data()?.["title"]).toBe("First");
    expect(screen.getByRole("button", { name: "Publish" })).toHaveProperty("disabled", false);
  });
});

/** The artist's drop with three stored pictures (unless `imageURLs` is given); answers its id. */
async function seedDrop(fields: Record<string, unknown> = {}): Promise<string> {
  await signIn("artist");
  sendBlobBodiesAsBytes();
  const imageURLs: string[] = [];
  for (const n of [1, 2, 3]) {
    const place = ref(backend.storage, `premiumDrops/${uids.artist}/${crypto.randomUUID()}.jpg`);
    imageURLs.push(await getDownloadURL((await uploadBytes(place, picture(n))).ref));
  }
  const id = crypto.randomUUID();
  await setDoc(doc(backend.db, "users", uids.artist, "premiumDrops", id), {
    id,
    title: "Signed Vinyl",
    description: "Only ten made",
    imageURLs,
    price: 25,
    orderLink: "https://shop.test/vinyl",
    date: Timestamp.now(),
    isActive: true,
    ownerUID: uids.artist,
    ...fields,
  });
  vi.restoreAllMocks();
  await signOut(backend.auth);
  return id;
}

describe("DropDetailPage", () => {
  it("steps through the pictures and stops at both ends", async () => {
    const id = await seedDrop();
    await signIn("premium");
    renderAt(`/inner-circle/${uids.artist}/drops/${id}`);
    await screen.findByRole("group", { name: "Picture 1 of 3" });
    const back = screen.getByRole("button", { name: "‹" });
    const forward = screen.getByRole("button", { name: "›" });
    const seen: string[] = [];
    for (const control of [back, forward, forward, forward, back]) {
      fireEvent.click(control);
      seen.push(screen.getByRole("group").getAttribute("aria-label") ?? "");
    }
    expect(seen).toEqual([
      "Picture 1 of 3",
      "Picture 2 of 3",
      "Picture 3 of 3",
      "Picture 3 of 3",
      "Picture 2 of 3",
    ]);
    // Each picture shows through an address granted to the premium fan.
    await vi.waitFor(() =>
      expect(document.querySelector(".ic-drop-pictures img")?.getAttribute("src")).toContain(
        "grant=",
      ),
    );
    expect(screen.getByRole("heading", { name: "Signed Vinyl" })).toBeTruthy();
    expect(screen.getByText("€25")).toBeTruthy();
    expect(screen.getByText("Only ten made")).toBeTruthy();
  });

  it("offers a premium fan the order link but not the deletion", async () => {
    const id = await seedDrop();
    await signIn("premium");
    const open = vi.spyOn(window, "open").mockImplementation(() => null);
    renderAt(`/inner-circle/${uids.artist}/drops/${id}`);
    fireEvent.click(await screen.findByRole("button", { name: "Order" }));
    expect(open).toHaveBeenCalledWith("https://shop.test/vinyl", "_blank", "noopener,noreferrer");
    expect(screen.queryByRole("button", { name: "Delete Drop" })).toBeNull();
  });

  it("opens no order link that is not a web address", async () => {
    await signIn("premium");
    const open = vi.spyOn(window, "open").mockImplementation(() => null);
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    renderAt(`/inner-circle/${uids.taken}/drops/${kOldLinkId}`);
    fireEvent.click(await screen.findByRole("button", { name: "Order" }));
    expect(open).not.toHaveBeenCalled();
    expect(log).toHaveBeenCalledWith("❌ Order link not opened:", "javascript:alert(1)");
  });

  it("lets the owner delete the drop and its pictures, one of which is gone already", async () => {
    const id = await seedDrop();
    await signIn("artist");
    const stored = await getDoc(doc(backend.db, "users", uids.artist, "premiumDrops", id));
    const addresses = stored.data()?.["imageURLs"] as string[];
    await deleteObject(ref(backend.storage, addresses[1] ?? ""));
    vi.spyOn(window, "confirm").mockImplementation(() => true);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    renderAt(`/inner-circle/${uids.artist}/drops/${id}`);
    fireEvent.click(await screen.findByRole("button", { name: "Delete Drop" }));
    expect((await screen.findByTestId("route")).textContent).toBe(`/inner-circle/${uids.artist}`);
    expect((await getDoc(stored.ref)).exists()).toBe(false);
    for (const address of addresses) {
      await expect(getBytes(ref(backend.storage, address))).rejects.toThrow();
    }
  });

  it("stays on Loading… for a drop that does not exist", async () => {
    await signIn("premium");
    renderAt(`/inner-circle/${uids.artist}/drops/missing`);
    expect(await screen.findByText("Loading…")).toBeTruthy();
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(screen.getByText("Loading…")).toBeTruthy();
  });
});
