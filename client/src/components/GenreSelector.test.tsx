import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";

import { GenreSelector } from "./GenreSelector";

describe("GenreSelector", () => {
  it("draws the selected genre inverted, keeps the given order and reports clicks", async () => {
    const onSelect = vi.fn();
    render(
      <GenreSelector
        genres={["Trap", "Boom Bap", "Drill"]}
        selected="Boom Bap"
        onSelect={onSelect}
      />,
    );
    const buttons = screen.getAllByRole("button");
    expect(buttons.map((button) => button.textContent)).toEqual(["Trap", "Boom Bap", "Drill"]);
    const colours = buttons.map((button) => [button.style.background, button.style.color]);
    expect(colours).toEqual([
      ["rgb(255, 255, 255)", "rgb(0, 0, 0)"],
      ["rgb(0, 0, 0)", "rgb(255, 255, 255)"],
      ["rgb(255, 255, 255)", "rgb(0, 0, 0)"],
    ]);
    await userEvent.click(screen.getByRole("button", { name: "Drill" }));
    expect(onSelect).toHaveBeenCalledExactlyOnceWith("Drill");
  });
});
