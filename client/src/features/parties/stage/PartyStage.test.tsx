import { doc, getDoc, signInWithEmailAndPassword, signOut } from "@lyravine/sdk";
import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { WebSocket } from "ws";

import { SeededServer } from "../../../../test/server";
import type * as Backend from "../../../backend";
import { type Party, partyOf } from "../../../records/party";
import { participantOf, type PartyParticipant } from "../../../records/partyParticipant";
import { seedParty } from "../testing/partyFixtures";

import type * as StageModule from "./PartyStage";
import type * as ControlsModule from "./VoiceControls";

// The stage and its controls as the host side and a guest see them, against the real rules.

const kPassword = "stage-view-pass";
const kAccounts = ["host", "guest"] as const;
type Account = (typeof kAccounts)[number];

let server: SeededServer;
let backend: typeof Backend;
let PartyStage: ComponentType<StageModule.PartyStageProps>;
let VoiceControls: ComponentType<ControlsModule.VoiceControlsProps>;
const uids = {} as Record<Account, string>;

const kPeople = {
  cohost: { displayName: "Cohost Cleo", photoURL: "https://pictures.example.com/cleo.jpg" },
  speaker: { username: "speaker_sam", profileImageURL: "https://pictures.example.com/sam.jpg" },
  hand: { displayName: "Hand Hana" },
  quiet: {},
};

function emailOf(account: Account): string {
  return `${account}@stage-view.test.lyravine`;
}

function record(role: string, canSpeak: boolean, handRaised: boolean) {
  return { role, canSpeak, handRaised, joinedAt: { $timestamp: 1_000_000 } };
}

const participantRecords = () => ({
  [uids.host]: { ...record("artist", true, false), displayName: "Nova" },
  cohost: record("cohost", true, false),
  speaker: record("fan", true, false),
  hand: { ...record("fan", false, true), displayName: "Hana on the list" },
  quiet: record("fan", false, false),
  [uids.guest]: record("fan", false, false),
});

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    for (const account of kAccounts) uids[account] = operator.addUser(emailOf(account), kPassword);
    operator.setDoc(`users/${uids.host}`, { uid: uids.host, displayName: "Nova Reyes" });
    for (const [uid, fields] of Object.entries(kPeople)) {
      operator.setDoc(`users/${uid}`, { uid, ...fields });
    }
    seedParty(operator, "stage", uids.host, {
      status: "live",
      coHostIDs: ["cohost"],
      voiceEnabled: true,
    });
    for (const [uid, fields] of Object.entries(participantRecords())) {
      operator.setDoc(`listeningParties/stage/participants/${uid}`, fields);
    }
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  vi.stubGlobal("WebSocket", WebSocket);
  backend = await import("../../../backend");
  PartyStage = (await import("./PartyStage")).PartyStage;
  VoiceControls = (await import("./VoiceControls")).VoiceControls;
});

afterAll(async () => {
  await server.stop();
});

afterEach(async () => {
  vi.restoreAllMocks();
  // Views close before the sign-out, so their listeners are not refused on the way out.
  cleanup();
  await signOut(backend.auth);
});

async function signInAs(account: Account): Promise<void> {
  await signInWithEmailAndPassword(backend.auth, emailOf(account), kPassword);
}

function theParty(fields: Record<string, unknown> = {}): Party {
  return partyOf("stage", {
    artistID: uids.host,
    coHostIDs: ["cohost"],
    status: "live",
    voiceEnabled: true,
    ...fields,
  });
}

function theParticipants(): PartyParticipant[] {
  return Object.entries(participantRecords()).map(([uid, fields]) => participantOf(uid, fields));
}

function sectionOf(title: string): HTMLElement {
  const section = screen.getByRole("heading", { name: title }).parentElement;
  if (!section) throw new Error(`no section ${title}`);
  return section;
}

function pictureIn(section: HTMLElement): string | null {
  return section.querySelector("img")?.getAttribute("src") ?? null;
}

async function canSpeakOf(uid: string): Promise<unknown> {
  const snapshot = await getDoc(doc(backend.db, "listeningParties", "stage", "participants", uid));
  return snapshot.data()?.["canSpeak"];
}

describe("the stage", () => {
  it.each([
    { viewer: "host", sections: ["Artist", "Co-Hosts", "Speaking on Stage", "Fans"] },
    { viewer: "guest", sections: ["Artist", "Co-Hosts", "Speaking on Stage"] },
  ] as const)("shows $viewer the sections $sections", async ({ viewer, sections }) => {
    await signInAs(viewer);
    render(<PartyStage party={theParty()} participants={theParticipants()} uid={uids[viewer]} />);
    const headings = screen.getAllByRole("heading").map((heading) => heading.textContent);
    expect(headings).toEqual(sections);
  });

  it("names and pictures each person from their user record, live", async () => {
    await signInAs("host");
    render(<PartyStage party={theParty()} participants={theParticipants()} uid={uids.host} />);
    await within(sectionOf("Artist")).findByText("Nova Reyes");
    // Each name arrives with its user record, the picture with it.
    await within(sectionOf("Co-Hosts")).findByText("Cohost Cleo");
    expect(pictureIn(sectionOf("Co-Hosts"))).toBe(kPeople.cohost.photoURL);
    await within(sectionOf("Speaking on Stage")).findByText("speaker_sam");
    expect(pictureIn(sectionOf("Speaking on Stage"))).toBe(kPeople.speaker.profileImageURL);
    const fans = sectionOf("Fans");
    await within(fans).findByText("Hand Hana");
    expect(pictureIn(fans)).toBeNull();
    // No name and no picture in the user record: a plain circle named "User".
    expect(within(fans).getAllByText("User")).toHaveLength(2);
    expect(within(fans).getAllByText("✋")).toHaveLength(1);
  });

  it("lets the host side mute a speaker with a click on the card; guests' cards are no controls", async () => {
    await signInAs("guest");
    const { unmount } = render(
      <PartyStage party={theParty()} participants={theParticipants()} uid={uids.guest} />,
    );
    expect(screen.queryAllByRole("button")).toHaveLength(0);
    unmount();
    await signInAs("host");
    render(<PartyStage party={theParty()} participants={theParticipants()} uid={uids.host} />);
    const speakers = sectionOf("Speaking on Stage");
    // Only the cards of fans speaking on stage are controls.
    expect(screen.getAllByRole("button")).toHaveLength(1);
    await userEvent.click(within(speakers).getByRole("button"));
    await vi.waitFor(async () => expect(await canSpeakOf("speaker")).toBe(false));
  });
});

function controlLabels(): string[] {
  const chip = screen.getByText(/^Voice (active|off)$/).textContent ?? "";
  return [chip, ...screen.getAllByRole("button").map((button) => button.textContent ?? "")];
}

describe("the voice controls", () => {
  function participantsWith(uid: string, fields: object): PartyParticipant[] {
    return theParticipants().map((entry) =>
      entry.id === uid
        ? participantOf(uid, { ...record(entry.role, false, false), ...fields })
        : entry,
    );
  }

  it.each([
    {
      name: "host, voice open, speaking",
      viewer: "host",
      party: theParty,
      people: () => theParticipants(),
      labels: ["Voice active", "Moderation (1)", "Close Voice", "Mute Myself", "Mute ALL"],
    },
    {
      name: "host, voice open, muted",
      viewer: "host",
      party: theParty,
      people: () => participantsWith(uids.host, { canSpeak: false }),
      labels: ["Voice active", "Moderation (1)", "Close Voice", "Unmute Myself", "Mute ALL"],
    },
    {
      name: "host, voice off",
      viewer: "host",
      party: () => theParty({ voiceEnabled: false }),
      people: () => theParticipants(),
      labels: ["Voice off", "Moderation (1)", "Open Voice", "Mute ALL"],
    },
    {
      name: "guest, hand down",
      viewer: "guest",
      party: theParty,
      people: () => theParticipants(),
      labels: ["Voice active", "Raise Hand"],
    },
    {
      name: "guest, hand up",
      viewer: "guest",
      party: theParty,
      people: () => participantsWith(uids.guest, { handRaised: true }),
      labels: ["Voice active", "Hand down"],
    },
    {
      name: "guest let speak",
      viewer: "guest",
      party: theParty,
      people: () => participantsWith(uids.guest, { canSpeak: true }),
      labels: ["Voice active", "Raise Hand", "Mute Myself"],
    },
  ] as const)("$name: $labels", async ({ viewer, party, people, labels }) => {
    await signInAs(viewer);
    render(<VoiceControls party={party()} participants={people()} uid={uids[viewer]} />);
    expect(controlLabels()).toEqual(labels);
  });

  it("offers a guest without a participant record no hand to raise", async () => {
    await signInAs("guest");
    const others = theParticipants().filter((entry) => entry.id !== uids.guest);
    render(<VoiceControls party={theParty()} participants={others} uid={uids.guest} />);
    expect(screen.getByRole("button", { name: "Raise Hand" })).toHaveProperty("disabled", true);
  });

  it("lists raised hands and speakers for moderation and lets a raised hand speak", async () => {
    // The page has no Web Audio here; the controls still do their part.
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await signInAs("host");
    const people = theParticipants().filter((entry) => entry.id !== "speaker");
    render(<VoiceControls party={theParty()} participants={people} uid={uids.host} />);
    await userEvent.click(screen.getByRole("button", { name: "Moderation (1)" }));
    expect(screen.getByRole("button", { name: "Hide Moderation" })).toBeTruthy();
    expect(screen.getByText("Hana on the list")).toBeTruthy();
    expect(screen.getByText("No active speakers")).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Let Speak" }));
    await vi.waitFor(async () => expect(await canSpeakOf("hand")).toBe(true));
    expect(errors).toHaveBeenCalledWith("❌ Voice audio error:", expect.anything());
  });
});
