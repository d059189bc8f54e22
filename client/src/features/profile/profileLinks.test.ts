import { describe, expect, it } from "vitest";

import { kProfileLinks, linkAddressFor } from "./profileLinks";

function linkOf(field: string) {
  const link = kProfileLinks.find((candidate) => candidate.field === field);
  if (!link) throw new Error(`no link ${field}`);
  return link;
}

describe("linkAddressFor", () => {
  it.each([
    ["tiktokName", "@dancer", "https://www.tiktok.com/@dancer"],
    ["tiktokName", "dancer", "https://www.tiktok.com/@dancer"],
    ["tiktokName", "@@dancer", "https://www.tiktok.com/@@dancer"],
    ["instagramName", "  @nova  ", "https://www.instagram.com/nova"],
    ["youtubeLink", "@novachannel", "https://www.youtube.com/novachannel"],
    ["website", "nova.example", "https://nova.example"],
    ["website", "http://nova.example/a", "http://nova.example/a"],
    ["instagramName", "https://www.instagram.com/Nova ", "https://www.instagram.com/Nova"],
    ["youtubeLink", "HTTPS://youtube.com/x", "HTTPS://youtube.com/x"],
    ["tiktokName", "@https://www.tiktok.com/@a", "https://www.tiktok.com/@a"],
    ["instagramName", "", ""],
    ["website", "   ", ""],
    ["tiktokName", "@", ""],
  ])("stores %s typed as %j as %j", (field, typed, stored) => {
    expect(linkAddressFor(linkOf(field), typed)).toBe(stored);
  });
});
