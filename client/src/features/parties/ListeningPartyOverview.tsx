import { useState } from "react";
import { useNavigate } from "react-router-dom";

import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import { partiesOfGenres, type Party, upcomingFirst } from "../../records/party";
import { joinParty, readTicketParties } from "../../services/parties";
import { readUser } from "../../services/users";

import { GenreChips } from "./GenreChips";
import PartyCard from "./PartyCard";
import { useListedParties } from "./useListedParties";
import "./Parties.css";

const kTabs = ["LIVE", "UPCOMING", "TICKETS"] as const;
type Tab = (typeof kTabs)[number];

const kNoParties: readonly Party[] = [];

async function loadIsArtist(uid: string): Promise<boolean> {
  try {
    return (await readUser(uid))?.isArtist === true;
  } catch (error) {
    console.error("❌ User record error:", error);
    return false;
  }
}

/** The ticket tab's parties, upcoming first, as they stand at the time of reading. */
async function loadTicketParties(uid: string): Promise<readonly Party[]> {
  try {
    return upcomingFirst(await readTicketParties(uid), Date.now());
  } catch (error) {
    console.error("❌ Ticket parties could not be loaded:", error);
    return kNoParties;
  }
}

/** The party list: live, upcoming and the user's own tickets and past parties. */
export default function ListeningPartyOverview() {
  const navigate = useNavigate();
  const uid = useAuth().user?.uid ?? null;
  const [tab, setTab] = useState<Tab>("LIVE");
  const [genres, setGenres] = useState<readonly string[]>([]);
  // Counts the choices of the ticket tab: each one reads the tickets anew.
  const [ticketChoice, setTicketChoice] = useState(0);
  const live = useListedParties("live");
  const upcoming = useListedParties("scheduled");
  const [isArtist] = useLoad(uid, () => loadIsArtist(uid ?? ""));
  const ticketKey = tab === "TICKETS" && uid !== null ? `${uid}/${ticketChoice}` : null;
  const [tickets] = useLoad(ticketKey, () => loadTicketParties(uid ?? ""));

  function choose(next: Tab) {
    if (next === "TICKETS") setTicketChoice((count) => count + 1);
    setTab(next);
  }

  function toggleGenre(genre: string) {
    setGenres((chosen) =>
      chosen.includes(genre) ? chosen.filter((entry) => entry !== genre) : [...chosen, genre],
    );
  }

  function open(party: Party) {
    if (party.status !== "live") {
      void navigate(`/party/${party.id}`);
      return;
    }
    joinParty(party.id).then(
      () => void navigate(`/party/${party.id}/live`),
      (error: unknown) => console.error("❌ joinListeningPartyV2 error:", error),
    );
  }

  const shown =
    tab === "TICKETS"
      ? (tickets ?? kNoParties)
      : partiesOfGenres(tab === "LIVE" ? live : upcoming, genres);

  return (
    <div className="party-overview">
      <h1>Listening Parties</h1>
      {isArtist === true && (
        <button
          type="button"
          className="party-overview-create"
          onClick={() => void navigate("/create-party")}
        >
          + Create Listening Party
        </button>
      )}
      <div className="party-tabs" role="tablist">
        {kTabs.map((name) => (
          <button
            key={name}
            type="button"
            role="tab"
            aria-selected={name === tab}
            className={name === tab ? "party-tab party-tab-selected" : "party-tab"}
            onClick={() => choose(name)}
          >
            {name}
          </button>
        ))}
      </div>
      {tab !== "TICKETS" && <GenreChips selected={genres} onToggle={toggleGenre} />}
      <div className="party-grid">
        {shown.map((party) => (
          <PartyCard key={party.id} party={party} onChoose={() => open(party)} />
        ))}
      </div>
    </div>
  );
}
