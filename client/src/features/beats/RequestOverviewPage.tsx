import { useState } from "react";
import { useLocation, useNavigate } from "react-router-dom";

import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import type { BeatRequest } from "../../records/beat";
import { readBeatRequests } from "../../services/beats";

import RequestItem from "./RequestItem";
import "./Beats.css";

interface PassedBeat {
  id: string;
  title: string;
}

function passedBeatOf(state: unknown): PassedBeat | null {
  const beat = (state as { beat?: unknown } | null)?.beat;
  if (typeof beat !== "object" || beat === null) return null;
  const { id, title } = beat as Record<string, unknown>;
  return typeof id === "string" && typeof title === "string" ? { id, title } : null;
}

async function loadRequests(uid: string, beatId: string): Promise<BeatRequest[]> {
  try {
    return await readBeatRequests(uid, beatId);
  } catch (error) {
    console.error("❌ Fehler beim Laden der Requests:", error);
    return [];
  }
}

/** The producer's requests for one of their beats, newest first. */
export default function RequestOverviewPage() {
  const navigate = useNavigate();
  const beat = passedBeatOf(useLocation().state);
  const uid = useAuth().user?.uid ?? null;
  const [round, setRound] = useState(0);
  const key = beat === null || uid === null ? null : `${uid}/${beat.id}/${round}`;
  const [requests] = useLoad(key, () => loadRequests(uid ?? "", beat?.id ?? ""));

  if (beat === null) return <p className="beat-requests-missing">❌ Kein Beat übergeben</p>;

  return (
    <div className="beat-requests">
      <button type="button" onClick={() => void navigate(-1)}>
        Back
      </button>
      <h1>Requests for: {beat.title}</h1>
      <button type="button" onClick={() => setRound((count) => count + 1)}>
        Refresh
      </button>
      {requests === undefined && <p>Loading Requests...</p>}
      {requests?.length === 0 && <p>No Requests.</p>}
      {requests?.map((request) => (
        <RequestItem key={request.requestID} request={request} title={beat.title} />
      ))}
    </div>
  );
}
