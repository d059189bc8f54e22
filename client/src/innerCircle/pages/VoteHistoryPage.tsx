import { useNavigate, useParams } from "react-router-dom";

import { reportFailure } from "../../components/alerts";
import { useAuth } from "../../context/AuthContext";
import { messageOf } from "../../utils/messageOf";
import { useLiveValue } from "../hooks/useLiveValue";
import type { Vote } from "../models/vote";
import { closeVote, listenToVotes } from "../services/votes";

import "../components/InnerCircle.css";
import "../components/Votes.css";

/** Every vote of the artist, newest first, live, with "Close" for the open ones. */
export default function VoteHistoryPage() {
  const { artistId = "" } = useParams();
  const navigate = useNavigate();
  const uid = useAuth().user?.uid ?? null;
  const isOwner = uid === artistId;
  const votes = useLiveValue<Vote[] | null>(
    isOwner ? artistId : null,
    null,
    "Vote history listener failed:",
    (onValue, onError) => listenToVotes(artistId, onValue, onError),
  );

  if (!isOwner) return <p className="ic-page ic-content">Not allowed.</p>;

  async function close(voteId: string) {
    try {
      await closeVote(artistId, voteId);
    } catch (error) {
      reportFailure(messageOf(error), { prefix: "Vote close failed:", cause: error });
    }
  }

  return (
    <div className="ic-page">
      <div className="ic-content">
        <button type="button" className="ic-back" onClick={() => navigate(-1)}>
          ← Back
        </button>
        <h1>Vote History</h1>
        {votes?.length === 0 && <p className="ic-subdued">No votes yet.</p>}
        <ul className="ic-vote-list">
          {votes?.map((vote) => (
            <li key={vote.id} className="ic-card ic-vote-row">
              <div>
                <h3 className="ic-vote-question">{vote.question}</h3>
                <span className="ic-subdued">
                  {vote.totalVotes} votes · {vote.isActive ? "Active" : "Closed"}
                </span>
              </div>
              {vote.isActive && (
                <button type="button" onClick={() => void close(vote.id)}>
                  Close
                </button>
              )}
            </li>
          ))}
        </ul>
      </div>
    </div>
  );
}
