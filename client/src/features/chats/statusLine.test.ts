import { describe, expect, it } from "vitest";

import { chatRecordOf } from "../../records/chat";

import { statusLineOf } from "./statusLine";

describe("statusLineOf", () => {
  const chat = chatRecordOf("other", { lastMessage: "see you" });
  const silent = chatRecordOf("other", {});
  it.each([
    ["typing beats recording", { isTyping: true, isRecording: true }, chat, "Typing..."],
    ["typing alone", { isTyping: true, isRecording: false }, chat, "Typing..."],
    [
      "recording beats the last message",
      { isTyping: false, isRecording: true },
      chat,
      "Recording...",
    ],
    ["neither shows the last message", { isTyping: false, isRecording: false }, chat, "see you"],
    ["no live status yet shows the last message", undefined, chat, "see you"],
    ["no last message shows nothing", undefined, silent, ""],
  ])("%s", (_, peer, record, line) => {
    expect(statusLineOf(record, peer)).toBe(line);
  });
});
