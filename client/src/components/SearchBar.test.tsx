import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it } from "vitest";

import { SearchBar } from "./SearchBar";

describe("SearchBar", () => {
  it("shows its owner's text and reports every change of it", async () => {
    const reported: string[] = [];
    function Owner() {
      const [text, setText] = useState("lo");
      return (
        <SearchBar
          value={text}
          onChange={(next) => {
            reported.push(next);
            setText(next);
          }}
        />
      );
    }
    render(<Owner />);
    const field = screen.getByPlaceholderText<HTMLInputElement>("Search beats...");
    expect(field.value).toBe("lo");
    await userEvent.type(field, "-fi");
    expect(reported).toEqual(["lo-", "lo-f", "lo-fi"]);
    expect(field.value).toBe("lo-fi");
  });
});
