import { describe, expect, it } from "vitest";

import { type Party, partyOf } from "../records/party";
import { participantOf, type PartyParticipant } from "../records/partyParticipant";

import { decideVoiceStep, kNotJoined, type ViewVoice, type VoiceStep } from "./voiceSync";

const kMe = "me";

function party(fields: Record<string, unknown> = {}): Party {
  return partyOf("p1", {
    artistID: "host",
    status: "live",
    voiceEnabled: true,
    voice: { provider: "agora", token: "tok" },
    ...fields,
  });
}

function participant(id: string, canSpeak: boolean): PartyParticipant {
  return participantOf(id, { role: "fan", canSpeak, handRaised: false });
}

const speaking: ViewVoice = { joined: true, role: "host" };
const listening: ViewVoice = { joined: true, role: "audience" };
const others = [participant("other", true)];
const meListening = [...others, participant(kMe, false)];
const meSpeaking = [...others, participant(kMe, true)];
const none: VoiceStep = { kind: "none" };

interface Case {
  name: string;
  party: Party | null;
  participants: PartyParticipant[];
  uid: string | null;
  view: ViewVoice;
  step: VoiceStep;
  after: ViewVoice;
}

const cases: Case[] = [
  {
    name: "no party record",
    party: null,
    participants: meSpeaking,
    uid: kMe,
    view: kNotJoined,
    step: none,
    after: kNotJoined,
  },
  {
    name: "no participants",
    party: party(),
    participants: [],
    uid: kMe,
    view: kNotJoined,
    step: none,
    after: kNotJoined,
  },
  {
    name: "signed out",
    party: party(),
    participants: meSpeaking,
    uid: null,
    view: kNotJoined,
    step: none,
    after: kNotJoined,
  },
  {
    name: "no own record",
    party: party(),
    participants: others,
    uid: kMe,
    view: kNotJoined,
    step: none,
    after: kNotJoined,
  },
  // Without an own record nothing happens, even for a view that had joined.
  {
    name: "own record gone while joined",
    party: party({ voiceEnabled: false }),
    participants: others,
    uid: kMe,
    view: speaking,
    step: none,
    after: speaking,
  },
  {
    name: "voice open, may listen",
    party: party(),
    participants: meListening,
    uid: kMe,
    view: kNotJoined,
    step: { kind: "join", channelId: "p1", token: "tok", maySpeak: false },
    after: listening,
  },
  {
    name: "voice open, may speak",
    party: party(),
    participants: meSpeaking,
    uid: kMe,
    view: kNotJoined,
    step: { kind: "join", channelId: "p1", token: "tok", maySpeak: true },
    after: speaking,
  },
  {
    name: "joined, role unchanged",
    party: party(),
    participants: meSpeaking,
    uid: kMe,
    view: speaking,
    step: none,
    after: speaking,
  },
  {
    name: "let speak",
    party: party(),
    participants: meSpeaking,
    uid: kMe,
    view: listening,
    step: { kind: "applyRole", maySpeak: true },
    after: speaking,
  },
  {
    name: "muted",
    party: party(),
    participants: meListening,
    uid: kMe,
    view: speaking,
    step: { kind: "applyRole", maySpeak: false },
    after: listening,
  },
  {
    name: "voice closed while joined",
    party: party({ voiceEnabled: false }),
    participants: meSpeaking,
    uid: kMe,
    view: speaking,
    step: { kind: "leave" },
    after: kNotJoined,
  },
  {
    name: "voice closed, not joined",
    party: party({ voiceEnabled: false }),
    participants: meSpeaking,
    uid: kMe,
    view: kNotJoined,
    step: none,
    after: kNotJoined,
  },
  // Opening voice before the service provided a token leaves everyone outside.
  {
    name: "no token yet",
    party: party({ voice: { provider: "agora", token: "" } }),
    participants: meSpeaking,
    uid: kMe,
    view: kNotJoined,
    step: none,
    after: kNotJoined,
  },
  {
    name: "token withdrawn while joined",
    party: party({ voice: { provider: "agora", token: "" } }),
    participants: meListening,
    uid: kMe,
    view: listening,
    step: { kind: "leave" },
    after: kNotJoined,
  },
  {
    name: "party ended",
    party: party({ status: "ended" }),
    participants: meSpeaking,
    uid: kMe,
    view: speaking,
    step: { kind: "leave" },
    after: kNotJoined,
  },
  {
    name: "party cancelled while live",
    party: party({ status: "cancelled" }),
    participants: meListening,
    uid: kMe,
    view: listening,
    step: { kind: "leave" },
    after: kNotJoined,
  },
  {
    name: "party still scheduled",
    party: party({ status: "scheduled" }),
    participants: meSpeaking,
    uid: kMe,
    view: kNotJoined,
    step: none,
    after: kNotJoined,
  },
];

describe("the live view's voice steps", () => {
  it.each(cases)("$name", ({ party: record, participants, uid, view, step, after }) => {
    expect(decideVoiceStep(record, participants, uid, view)).toEqual({ step, view: after });
  });

  // The view counts a failed join as joined: it tries again only after voice closed and opened.
  it("joins again only after voice was closed and opened", () => {
    let view = kNotJoined;
    const steps: string[] = [];
    for (const record of [party(), party(), party({ voiceEnabled: false }), party()]) {
      const decision = decideVoiceStep(record, meSpeaking, kMe, view);
      steps.push(decision.step.kind);
      view = decision.view;
    }
    expect(steps).toEqual(["join", "none", "leave", "join"]);
  });
});
