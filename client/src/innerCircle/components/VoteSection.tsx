import { useNavigate } from "react-router-dom";

import { reportFailure } from "../../components/alerts";
import { useAuth } from "../../context/AuthContext";
import { messageOf } from "../../utils/messageOf";
import { useCurrentVote } from "../hooks/useCurrentVote";
import { shareOf } from "../models/vote";
import { closeVote } from "../services/votes";

import "./Votes.css";

export interface VoteSectionProps {
  artistId: string;
  accent: string;
  isOwner: boolean;
}

/** The hub's "Shape what's next": the current vote, its answers and counts, the owner's tools. */
export default function VoteSection({ artistId, accent, isOwner }: VoteSectionProps) {
  const navigate = useNavigate();
  const uid = useAuth().user?.uid ?? null;
  const { vote, tally, ownChoice, canChoose, choose } = useCurrentVote(artistId, uid, isOwner);

  if (vote === undefined) return null;
  if (vote === null) {
    return (
      <div className="ic-vote">
        <p className="ic-subdued">No vote yet</p>
        {isOwner && (
          <button
            type="button"
            className="ic-primary"
            style={{ background: accent }}
            onClick={() => navigate(`/inner-circle/${artistId}/votes/create`)}
          >
            Create Vote
          </button>
        )}
      </div>
    );
  }

  async function close(voteId: string) {
    try {
      await closeVote(artistId, voteId);
    } catch (error) {
      reportFailure(messageOf(error), { prefix: "Vote close failed:", cause: error });
    }
  }

  return (
    <div className="ic-vote">
      <h3 className="ic-vote-question">{vote.question}</h3>
      <div className="ic-vote-answers">
        {vote.options.map((answer, index) => {
          const count = tally.counts[index] ?? 0;
          const own = ownChoice === index;
          return (
            <button
              key={index}
              type="button"
              className={canChoose ? "ic-vote-answer" : "ic-vote-answer ic-vote-inert"}
              disabled={!canChoose}
              aria-pressed={own}
              style={own ? { borderColor: accent } : undefined}
              onClick={() => choose(index)}
            >
              <span
                className="ic-vote-bar"
                style={{ width: `${shareOf(count, tally.totalVotes)}%`, background: accent }}
              />
              <span className="ic-vote-text">{answer}</span>
              <span className="ic-vote-count">{count}</span>
            </button>
          );
        })}
      </div>
      <div className="ic-vote-footer">
        <span className="ic-subdued">{tally.totalVotes} votes</span>
        {isOwner && (
          <span className="ic-vote-tools">
            <button
              type="button"
              onClick={() => navigate(`/inner-circle/${artistId}/votes/history`)}
            >
              History
            </button>
            {vote.isActive && (
              <button type="button" onClick={() => void close(vote.id)}>
                Close
              </button>
            )}
          </span>
        )}
      </div>
    </div>
  );
}
