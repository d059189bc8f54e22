import { createUserWithEmailAndPassword, Timestamp } from "@lyravine/sdk";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { auth } from "../../backend";
import { AuthProvider } from "../../context/AuthContext";
import type { BeatRequest } from "../../records/beat";

import RequestItem, { requestDateText } from "./RequestItem";
import RequestOverviewPage from "./RequestOverviewPage";

beforeAll(async () => {
  await createUserWithEmailAndPassword(auth, `requests-${crypto.randomUUID()}@t.lv`, "pass-1");
});

afterEach(() => {
  vi.restoreAllMocks();
});

function renderPage(state: unknown) {
  render(
    <AuthProvider>
      <MemoryRouter initialEntries={[{ pathname: "/beat/b1/requests", state }]}>
        <Routes>
          <Route path="/beat/:beatID/requests" element={<RequestOverviewPage />} />
        </Routes>
      </MemoryRouter>
    </AuthProvider>,
  );
}

const kRequest: BeatRequest = {
  email: "lee+beats@t.lv",
  name: "Lee",
  requestDate: Timestamp.fromDate(new Date("2026-03-05T14:07:00Z")),
  beatID: "b1",
  producerID: "p",
  producer: "Theo B",
  senderUID: "s",
  requestID: "s",
};

describe("the requests page", () => {
  it.each([[undefined], [{ beat: { title: "No id" } }]])(
    "tells that no beat was passed (%j)",
    async (state) => {
      renderPage(state);
      expect(await screen.findByText("❌ Kein Beat übergeben")).toBeTruthy();
    },
  );

  it("shows that the beat has no requests yet, also after Refresh", async () => {
    const user = userEvent.setup();
    renderPage({ beat: { id: "b1", title: "Night Drive" } });
    expect(await screen.findByRole("heading", { name: "Requests for: Night Drive" })).toBeTruthy();
    expect(await screen.findByText("No Requests.")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Refresh" }));
    expect(await screen.findByText("No Requests.")).toBeTruthy();
  });
});

describe("a request", () => {
  it("shows the German date and opens a mail with the subject encoded", async () => {
    const open = vi.spyOn(window, "open").mockImplementation(() => null);
    const user = userEvent.setup();
    render(<RequestItem request={kRequest} title="Night & Day?" />);
    expect(screen.getByText("Request by: Lee")).toBeTruthy();
    expect(screen.getByText("E-Mail: lee+beats@t.lv")).toBeTruthy();
    expect(screen.getByText(`Date: ${requestDateText(kRequest)}`)).toBeTruthy();
    await user.click(screen.getByRole("button"));
    expect(open).toHaveBeenCalledWith(
      "mailto:lee+beats@t.lv?subject=About%20your%20Request%20for%20Night%20%26%20Day%3F",
      "_blank",
      "noopener,noreferrer",
    );
  });

  it.each([
    [new Date(2026, 2, 5, 14, 7), "05.03.2026, 14:07"],
    [new Date(2026, 11, 24, 9, 5), "24.12.2026, 09:05"],
  ])("writes %s as %s", (date, text) => {
    expect(requestDateText({ ...kRequest, requestDate: Timestamp.fromDate(date) })).toBe(text);
  });
});
