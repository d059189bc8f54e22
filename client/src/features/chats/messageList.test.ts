import { Timestamp } from "@lyravine/sdk";
import { describe, expect, it } from "vitest";

import type { MessageRecord } from "../../records/chat";

import { mergeMessages } from "./messageList";

/** "a@12.3" is message a at 12.3 s, "a@-" one whose time is not known yet; "a@1=x" has text x. */
function message(spec: string): MessageRecord {
  const [id = "", rest = ""] = spec.split("@");
  const [time = "", text = id] = rest.split("=");
  return {
    id,
    senderID: "s",
    message: text,
    timestamp: time === "-" ? null : Timestamp.fromMillis(Number(time) * 1000),
    isAudioMessage: false,
    audioURL: null,
  };
}

function list(specs: string): MessageRecord[] {
  return specs === "" ? [] : specs.split(" ").map(message);
}

function shown(messages: MessageRecord[]): string {
  return messages.map((entry) => `${entry.id}=${entry.message}`).join(" ");
}

describe("mergeMessages", () => {
  it.each([
    ["the first copy arrives in order", "", "a@1 b@2", "a=a b=b"],
    ["the other copy's duplicates are folded into one", "a@1 b@2", "a@1 b@2 c@3", "a=a b=b c=c"],
    ["a newer content replaces the old in its place", "a@1 b@2", "a@1=edited", "a=edited b=b"],
    ["messages of one second keep their order", "b@5.9 a@5.1", "c@5.5", "b=b a=a c=c"],
    ["a later whole second sorts after an earlier one", "b@6.1", "a@5.9", "a=a b=b"],
    ["a pending time keeps its place among the timed", "a@3 p@- b@1", "", "b=b p=p a=a"],
    ["a newly arrived pending message joins at the end", "a@2 b@1", "p@-", "b=b a=a p=p"],
    [
      "a pending message takes its place once its time arrives",
      "p@- a@1 b@3",
      "p@2",
      "a=a p=p b=b",
    ],
    ["messages gone from the store stay shown", "a@1 b@2", "b@2", "a=a b=b"],
  ])("%s", (_, before, incoming, after) => {
    expect(shown(mergeMessages(list(before), list(incoming)))).toBe(after);
  });
});
